// The browser build's figures: the first load's size (each file gzipped, as
// a static host sends it), and the frames of the title, the play screen and
// the gallery in headless Chromium (WebGL on the CPU here: no GPU). Each
// scene is measured twice: the intervals between the browser's animation
// frames for a few seconds (what a player sees), and the game's own frame
// bench (--bench N: update, submit and whole-frame times of N frames).
//   node tests/web/bench.js BUILD_WEB_DIR [SECONDS]
//   node tests/web/bench.js BUILD_WEB_DIR --sizes     the sizes alone
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { Page, launch, sleep } = require('./driver.js');
const { serve } = require('./serve.js');

const dir = path.resolve(process.argv[2] || 'build-web');
const seconds = Number(process.argv[3]) || 6;
const FIRST_LOAD = ['index.html', 'index.js', 'index.wasm', 'index.data', 'install.js', 'manifest.webmanifest',
  'sw.js', 'icon.png'];
const BENCH_FRAMES = 600;

// From the title to the first card of a season, by the game's script format.
const TO_THE_PLAY_SCREEN = [
  { at: 1.0, click: 'PlayButton' },
  { at: 2.0, click: 'ContinueToOffersButton' },
  { at: 3.0, click: 'SignContractButton' },
  { at: 6.0, key: 'accept' },
].map((l) => JSON.stringify(l)).join('\n') + '\n';

const mb = (bytes) => (bytes / 1048576).toFixed(2);

const gzip = (body) => zlib.gzipSync(body, { level: 6 }).length;
const brotli = (body) => zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;

function walk(root, rel = '') {
  return fs.readdirSync(path.join(root, rel), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(root, path.join(rel, e.name)) : [path.join(rel, e.name)]);
}

// What index.data holds, by kind of file, each file compressed alone.
function dataKind(file) {
  if (/\.svg@\d+\.png$/.test(file)) return 'icon pictures';
  const ext = path.extname(file);
  return { '.wav': 'sounds (WAV)', '.ogg': 'sounds (Vorbis)', '.ttf': 'fonts', '.jpg': 'pictures (JPEG)', '.png': 'pictures (PNG)',
    '.json': 'tables (JSON)', '.frag': 'shaders', '.svg': 'icons (SVG)' }[ext] || 'other';
}

function sizes() {
  let raw = 0, gz = 0, br = 0;
  const rows = FIRST_LOAD.filter((f) => fs.existsSync(path.join(dir, f))).map((f) => {
    const body = fs.readFileSync(path.join(dir, f));
    const [g, b] = [gzip(body), brotli(body)];
    raw += body.length;
    gz += g;
    br += b;
    return `  ${f.padEnd(20)} ${mb(body.length).padStart(7)} MB  gzip ${mb(g).padStart(6)} MB  br ${mb(b).padStart(6)} MB`;
  });
  console.log('first load');
  rows.forEach((r) => console.log(r));
  console.log(`  ${'total'.padEnd(20)} ${mb(raw).padStart(7)} MB  gzip ${mb(gz).padStart(6)} MB  br ${mb(br).padStart(6)} MB`);
  const pkg = path.join(dir, 'package');
  if (!fs.existsSync(pkg)) return;
  const kinds = {};
  for (const f of walk(pkg).filter((f) => !path.basename(f).startsWith('.'))) {
    const body = fs.readFileSync(path.join(pkg, f));
    const k = kinds[dataKind(f)] ||= { raw: 0, gz: 0 };
    k.raw += body.length;
    k.gz += gzip(body);
  }
  console.log('index.data by kind (each file gzipped alone)');
  for (const [k, v] of Object.entries(kinds).sort((a, b) => b[1].gz - a[1].gz)) {
    console.log(`  ${k.padEnd(20)} ${mb(v.raw).padStart(7)} MB  gzip ${mb(v.gz).padStart(6)} MB`);
  }
}

// Intervals between animation frames over the given time, in ms.
async function animationFrames(p, ms) {
  return p.eval(`new Promise((done) => {
    const stamps = [];
    const end = performance.now() + ${ms};
    const tick = (t) => { stamps.push(t); if (t < end) requestAnimationFrame(tick); else done(stamps); };
    requestAnimationFrame(tick);
  })`).then((stamps) => stamps.slice(1).map((t, i) => t - stamps[i]));
}

function percentile(values, q) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0;
}

// The game's own bench: its JSON line arrives on the console as the game quits.
async function gameBench(p, url) {
  const line = new Promise((resolve) => {
    const listen = (m) => {
      const text = m.text();
      if (text.startsWith('{') && text.includes('"whole_p99_ms"')) {
        p.page.off('console', listen);
        resolve(JSON.parse(text));
      }
    };
    p.page.on('console', listen);
  });
  await p.page.goto(url);
  return Promise.race([line, sleep(120000).then(() => null)]);
}

(async () => {
  sizes();
  if (process.argv.includes('--sizes')) return;
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veldar-web-bench-'));
  const server = await serve(dir, {
    '/bench/play.jsonl': (req, res) => { res.writeHead(200, { 'Content-Type': 'text/plain' }); res.end(TO_THE_PLAY_SCREEN); },
  });
  const { context, page, cdp } = await launch(path.join(work, 'profile'), work);
  const p = new Page(page, cdp, (ok) => ok, work);
  const scenes = [
    { name: 'title', url: `${server.url}/index.html`, ready: () => p.waitNode('PlayButton', 60000) },
    { name: 'play', url: `${server.url}/index.html?script=/bench/play.jsonl`,
      ready: () => p.waitCard(60000) },
    { name: 'gallery', url: `${server.url}/index.html?--gallery`, ready: () => p.waitNode('SwipeCard', 60000) },
  ];
  const rows = [];
  try {
    for (const s of scenes) {
      await page.goto(s.url);
      if (!(await s.ready())) throw new Error(`${s.name} did not show`);
      await sleep(1000);
      const frames = await animationFrames(p, seconds * 1000);
      const sep = s.url.includes('?') ? '&' : '?';
      // The play screen's bench starts once the script has dealt the first
      // card (the bench steps 1/60 s a frame: 9 s of game time).
      const warmup = s.name === 'play' ? '&--bench-warmup=540' : '';
      const bench = await gameBench(p, `${s.url}${sep}--bench=${BENCH_FRAMES}${warmup}`);
      rows.push({ name: s.name, frames, bench });
    }
  } finally {
    await context.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`\nframes in headless Chromium (animation frames for ${seconds} s; game bench of ${BENCH_FRAMES} frames)`);
  console.log('scene    frames  raf_p50_ms  raf_p99_ms  over_25ms  game_whole_p50_ms  game_whole_p99_ms  draw_calls_max');
  for (const r of rows) {
    const b = r.bench;
    const over = r.frames.filter((d) => d > 25).length;
    console.log(`${r.name.padEnd(8)} ${String(r.frames.length).padStart(6)} ${percentile(r.frames, 0.5).toFixed(2).padStart(11)} ` +
      `${percentile(r.frames, 0.99).toFixed(2).padStart(11)} ${String(over).padStart(10)} ` +
      `${b ? b.whole_p50_ms.toFixed(2).padStart(18) : '-'.padStart(18)} ${b ? b.whole_p99_ms.toFixed(2).padStart(18) : '-'.padStart(18)} ` +
      `${b ? String(b.draw_calls_max).padStart(15) : '-'.padStart(15)}`);
  }
})().catch((e) => { console.error('web bench: ' + e.message); process.exit(1); });
