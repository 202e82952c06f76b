// Plays the browser build in headless Chromium, from a loopback HTTPS server
// that is also the game's update server:
//   1. the title after the loading bar; the canvas in portrait proportions at
//      the device pixel ratio, following a resize;
//   2. sound held until the first touch, then the music playing;
//   3. a whole season by keys and touch: the setup, the offers, five chapter
//      splashes, every card and match, the season report and the next
//      season's first splash, the screens checked in order, pixels checked on
//      the play screen and the report;
//   4. the sound switch: the music stops, the profile keeps it, and after a
//      reload the first key brings the page's sound up but no music;
//   5. a reload keeps the profile's counters; a broken profile reads as new;
//   6. an update: an unsigned manifest is not read (a forced base-build offer
//      opens no dialog, and a manual check says why); the manifest signed by
//      veldar-ota offers a patch it made (a text and an icon given as SVG
//      alone), the dialog downloads it into the persistent store, and the
//      next start mounts it; a pack that does not match its digest is
//      refused, and a patch whose tables do not load is cleared at the next
//      start, which plays the packaged content;
//   7. the installed app: the page served from the files of served-files.txt
//      alone passes Chromium's installability check, its service worker
//      caches every file on the first visit, a phone held sideways is asked
//      to turn, the first save makes the stored profile persistent, and with
//      the server gone a reload still reaches the title and a card (how the
//      worker takes a new build is checked by sw_check.js).
// Every look into the page goes through the DevTools protocol without a user
// gesture, so only the test's real touches and keys count as the player's.
//   node tests/web/play.js BUILD_WEB_DIR OUT_DIR VELDAR_OTA
'use strict';
const { execFileSync } = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Page, launch, sleep, centre, VIEW, DPR } = require('./driver.js');
const { serve } = require('./serve.js');
const { makeTrust } = require('./tls.js');

const dir = path.resolve(process.argv[2] || 'build-web');
const outDir = path.resolve(process.argv[3] || path.join(dir, 'web-test'));
const ota = process.argv[4] ? path.resolve(process.argv[4]) : path.resolve(__dirname, '../../build/tools/veldar-ota');
const STORE = '/store/veldar';
const PROFILE = `${STORE}/veldar_ve_zimral_save.json`;
const PATCHED_DESC = 'Yamayla gelen açıklama: bu satır güncellemeden okunuyor.';
const TACTICS = path.join(__dirname, '../../assets/data/tactics.json');
const PACKAGED_DESC = JSON.parse(fs.readFileSync(TACTICS, 'utf8'))[0].desc;
// The development signing key, whose public half the browser build holds
// unless it was configured with another.
const SIGNING_KEY = path.join(__dirname, '../../keys/test-update.key');
const SIGNATURE_REFUSED = 'Güncelleme imzası doğrulanamadı.';

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

const lum = (p) => 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
const diff = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);

function counters(text) {
  const j = JSON.parse(text);
  const out = {};
  for (const [k, v] of Object.entries(j)) if (typeof v === 'number' && /count|total_|best_/.test(k)) out[k] = v;
  return out;
}

// The answer a careful coach leans to: the side that leaves the lowest
// pillar highest.
function carefulSide(st) {
  const lowest = (d) => Math.min(...st.pillars.map((v, i) => v + d[i]));
  return lowest(st.left) >= lowest(st.right) ? 'left' : 'right';
}

// A day from now, as a manifest's expiry.
const tomorrow = () => new Date(Date.now() + 86400000).toISOString().replace(/\.\d+Z$/, 'Z');

// Sets the manifest the server publishes: signed with the test key as the
// studio signs, or with no signature file at all.
function publish(manifest, text, signed = true) {
  manifest.text = text;
  manifest.sig = signed
    ? crypto.sign(null, Buffer.from(text), crypto.createPrivateKey(fs.readFileSync(SIGNING_KEY))).toString('base64') + '\n'
    : null;
}

// The update server's files: the manifest the test sets with its signature,
// and the packs veldar-ota made.
function updateRoutes(otaDir, manifest) {
  const routes = {
    '/ota/version.json': (req, res) => {
      res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
      res.end(manifest.text);
    },
    '/ota/version.json.sig': (req, res) => {
      if (manifest.sig === null) {
        res.writeHead(404, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
        res.end('no signature');
        return;
      }
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'no-store' });
      res.end(manifest.sig);
    },
  };
  routes.pack = (name) => {
    routes[`/ota/${name}`] = (req, res) => {
      const body = fs.readFileSync(path.join(otaDir, 'ota', name));
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
      res.end(body);
    };
  };
  return routes;
}

// The shipped tool's patch of the folder `from`, with its signed manifest.
function makePatchOf(from, work, base, version, code, notes = []) {
  const out = path.join(work, 'patch-out');
  execFileSync(ota, ['make-patch', '--from', from, '--version', version, '--code', String(code),
    '--url', `${base}/ota/patch-${version}.pck`, ...notes, '--key', SIGNING_KEY, '-o', out]);
  return {
    out,
    manifest: fs.readFileSync(path.join(out, 'ota', 'version.json'), 'utf8'),
    sig: fs.readFileSync(path.join(out, 'ota', 'version.json.sig'), 'utf8'),
  };
}

// A patch that rewrites the first tactic's description.
function makePatch(work, base) {
  const from = path.join(work, 'patch-src');
  fs.mkdirSync(path.join(from, 'assets', 'data'), { recursive: true });
  const tactics = JSON.parse(fs.readFileSync(TACTICS, 'utf8'));
  tactics[0].desc = PATCHED_DESC;
  fs.writeFileSync(path.join(from, 'assets', 'data', 'tactics.json'), JSON.stringify(tactics, null, 1));
  // A new face for that tactic's icon, as an SVG alone: the tool draws the
  // pictures the browser shows it from.
  fs.mkdirSync(path.join(from, 'assets', 'icons'), { recursive: true });
  fs.writeFileSync(path.join(from, 'assets', 'icons', tactics[0].icon),
    '<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">' +
    '<rect width="512" height="512" fill="#ffffff"/></svg>');
  return makePatchOf(from, work, base, '1.0.1', 2, ['--notes', 'Taktik açıklamalarında düzeltme.']);
}

// A later patch whose tables do not load.
function makeBrokenPatch(work, base) {
  const from = path.join(work, 'broken-src');
  fs.mkdirSync(path.join(from, 'assets', 'data'), { recursive: true });
  fs.writeFileSync(path.join(from, 'assets', 'data', 'tactics.json'), '[{"id": "high_press", "name": ');
  return makePatchOf(from, work, base, '1.0.2', 3);
}

async function loadAndLayout(p, url) {
  const started = Date.now();
  await p.page.goto(url);
  check(await p.page.locator('#loading').isVisible(), 'the loading bar shows while the data arrives');
  const play = await p.waitNode('PlayButton', 60000);
  check(play !== null, `the title shows (${Date.now() - started} ms after the page was opened)`);
  await p.waitFor('loaded', () => p.eval("document.getElementById('loading').classList.contains('done')"));

  const canvas = await p.eval(`(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, pw: c.width, ph: c.height }; })()`);
  check(Math.abs(canvas.h - VIEW.height) < 1 && Math.abs(canvas.w - VIEW.width) < 1,
    `the canvas fills the portrait window (${canvas.w}x${canvas.h})`);
  check(canvas.pw === Math.round(canvas.w * DPR) && canvas.ph === Math.round(canvas.h * DPR),
    `the canvas draws at the device pixel ratio (${canvas.pw}x${canvas.ph})`);

  // A wide window keeps a 9:16 column; the canvas follows the resize.
  await p.page.setViewportSize({ width: 1200, height: 720 });
  await sleep(500);
  const wide = await p.eval(`(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();
    return { w: r.width, h: r.height, pw: c.width }; })()`);
  check(Math.abs(wide.w - 405) < 1 && Math.abs(wide.h - 720) < 1 && wide.pw === 810,
    `a wide window shows the portrait column (${wide.w}x${wide.h}, ${wide.pw} px)`);
  await p.page.setViewportSize(VIEW);
  await sleep(500);
}

// The served folder: the files a host would have (served-files.txt), copied.
function site(work) {
  const to = path.join(work, 'site');
  fs.mkdirSync(to);
  const files = fs.readFileSync(path.join(dir, 'served-files.txt'), 'utf8').split('\n').filter(Boolean);
  for (const f of files) fs.copyFileSync(path.join(dir, f), path.join(to, f));
  return { dir: to, files };
}

function pngSize(file) {
  const b = fs.readFileSync(file);
  return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
}

// The manifest, Chromium's installability check and the worker's cache.
async function installable(p, siteDir, files) {
  const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
  check(manifest.name === 'Veldar ve Zımral' && manifest.short_name && manifest.display === 'standalone' &&
        manifest.orientation === 'portrait' && /^#[0-9A-F]{6}$/i.test(manifest.theme_color) &&
        /^#[0-9A-F]{6}$/i.test(manifest.background_color), 'the manifest names the app, standalone, upright, coloured');
  const icons = manifest.icons.map((i) => `${i.sizes}/${i.purpose}/${pngSize(path.join(siteDir, i.src))}`);
  check(icons.includes('192x192/any/192x192') && icons.includes('512x512/any/512x512') &&
        icons.includes('512x512/maskable/512x512'), `the manifest's icons are there at their sizes (${icons})`);
  const worker = await p.waitFor('worker', () => p.eval(
    "navigator.serviceWorker.getRegistration().then((r) => r && r.active && r.active.state === 'activated')"), 30000);
  check(worker, 'the service worker is active after the first visit');
  const parsed = await p.cdp.send('Page.getAppManifest');
  check(parsed.errors.length === 0, `Chromium reads the manifest without errors (${JSON.stringify(parsed.errors)})`);
  const { installabilityErrors } = await p.cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `Chromium finds the app installable (${JSON.stringify(installabilityErrors)})`);
  const cached = await p.eval(`caches.keys().then((keys) => Promise.all(keys.map((k) => caches.open(k)
    .then((c) => c.keys()).then((rs) => rs.map((r) => new URL(r.url).pathname.slice(1)))))).then((l) => l.flat())`);
  const expected = files.filter((f) => f !== 'sw.js');
  check(expected.every((f) => cached.includes(f)), `the first visit caches every file of the page (${cached.length} cached)`);
}

// A phone held sideways is asked to turn; upright, the game shows.
async function sideways(p) {
  const turn = () => p.eval("getComputedStyle(document.getElementById('turn')).display !== 'none'");
  check(!(await turn()), 'upright, nothing asks to turn the phone');
  await p.page.setViewportSize({ width: 844, height: 390 });
  await sleep(300);
  check(await turn(), 'a phone held sideways is asked to turn');
  await p.page.setViewportSize(VIEW);
  await sleep(300);
  check(!(await turn()), 'turned upright again, the game shows');
}

async function persisted(p) {
  const answer = await p.waitFor('persist', async () => {
    const a = await p.eval("Module.storePersisted");
    return a === true || a === false ? String(a) : null;
  }, 10000);
  check(answer === 'true' && await p.eval('navigator.storage.persisted()'),
    `the first save asks the browser to keep the stored profile, which it does (${answer})`);
}

// "KARİYERE BAŞLA", and past the question a saved career asks first.
async function startNewCareer(p) {
  if (!(await p.tap('PlayButton'))) return false;
  const next = await p.waitFor('the setup or the question', async () =>
    (await p.node('ContinueToOffersButton')) ? 'setup' : ((await p.node('DiscardRunConfirmButton')) ? 'ask' : null), 8000);
  if (next === 'ask') {
    await sleep(400);  // the question's entrance
    return p.tap('DiscardRunConfirmButton');
  }
  return next === 'setup';
}

// From the title to a card on the table.
async function toACard(p) {
  if (!(await startNewCareer(p))) return false;
  if (!(await p.tap('ContinueToOffersButton'))) return false;
  if (!(await p.tap('SignContractButton'))) return false;
  const splash = await p.waitNode('ChapterContinueButton', 8000);
  if (splash) {
    await sleep(600);
    await p.key('Enter');
  }
  return !!(await p.waitCard(8000));
}

async function offline(p, base, server) {
  server.offline(true);
  await p.page.context().setOffline(true);
  const title = await p.open(`${base}/index.html`);
  check(title !== null, 'offline, a reload reaches the title from the worker\'s cache');
  check(title !== null && await toACard(p), 'offline, a season starts and deals a card');
  await p.page.context().setOffline(false);
  server.offline(false);
}

async function soundWaitsForTheFirstTouch(p) {
  const before = await p.audio();
  await sleep(400);
  const later = await p.audio();
  const st = await p.state();
  check(before.state === 'suspended' && later.time === before.time,
    `no sound before the first input (${before.state}, clock ${before.time} → ${later.time})`);
  check(st.music && st.music_playing && later.music, 'the music is started, waiting for the page\'s sound');
  await startNewCareer(p);
  check(await p.waitNode('ContinueToOffersButton') !== null, 'a touch on the title opens the setup');
  const after = await p.waitFor('sound', async () => {
    const a = await p.audio();
    return a.state === 'running' && a.time > 0 ? a : null;
  }, 5000);
  check(after !== null && after.music, `the first touch starts the sound and the music plays (${JSON.stringify(after)})`);
}

// From the setup to the season's report and the next season's first
// splash: answers mostly by the arrow keys, every fourth by a touch drag of
// the card; splashes closed by Enter and by a touch in turn.
async function playASeason(p) {
  const screens = ['title', 'setup'];
  const seen = (s) => { if (screens[screens.length - 1] !== s) screens.push(s); };

  await p.tap('RandomNameButton');
  // A touch leaves nothing focused: the first Enter shows the focus on the
  // main button, the second presses it.
  await p.key('Enter');
  await p.key('Enter');
  check(await p.waitNode('SignContractButton') !== null, 'Enter in the setup opens the offers');
  seen('offers');
  await p.key('ArrowDown');
  await sleep(200);
  await p.key('Enter');
  check(await p.waitGone('SignContractButton'), 'Enter signs the offer');

  let answers = 0, byTouch = 0, splashes = 0, matches = 0, playShot = null;
  const chapters = [];
  const end = Date.now() + 240000;  // generous: a slow machine draws the canvas in software
  let st = null;
  while (Date.now() < end) {
    st = await p.state();
    if (st.phase === 'season_report' || st.phase === 'dismissed') break;
    const splash = await p.node('ChapterContinueButton');
    if (splash) {
      seen('splash');
      chapters.push(st.chapter);
      await sleep(600);  // the title card fades in before it takes input
      if (splashes++ % 2 === 0) await p.key('Enter');
      else await p.touch(centre(splash));
      await p.waitGone('ChapterContinueButton', 5000);
      continue;
    }
    if (!st.card_ready) { await sleep(80); continue; }
    seen('play');
    if (await p.node('MinuteLabel')) matches++;
    if (!playShot && answers === 2) {
      // The play screen: a drawn frame, the card unlike the dark edge, the
      // gauges' row lit. The card is read at nine points, since any one of
      // them may fall on a dark part of the dealt card's portrait.
      const card = await p.node('SwipeCard');
      const png = await p.shot('play.png');
      const onCard = [];
      for (const fy of [0.25, 0.5, 0.75])
        for (const fx of [0.25, 0.5, 0.75]) onCard.push([card.x + card.w * fx, card.y + card.h * fy]);
      const [edge, top, ...points] = await p.pixels(png, [[2, VIEW.height / 2], [VIEW.width / 2, 40], ...onCard]);
      const brightest = points.reduce((a, b) => (lum(b) > lum(a) ? b : a));
      const farthest = points.reduce((a, b) => (diff(b, edge) > diff(a, edge) ? b : a));
      check(points.every((q) => q[3] === 255) && lum(brightest) > 30, `the card is drawn (${brightest})`);
      check(diff(farthest, edge) > 60, `the card stands out from the edge (${farthest} vs ${edge})`);
      check(top.some((v, i) => i < 3 && v > 0), `the top band is drawn (${top})`);
      playShot = png;
    }
    const side = carefulSide(st);
    const before = st.season_cards;
    if (answers % 4 === 3) {
      const c = await p.node('SwipeCard');
      const from = centre(c);
      const dx = (side === 'left' ? -1 : 1) * c.w * 0.6;
      await p.touch(from, { x: Math.max(8, Math.min(VIEW.width - 8, from.x + dx)), y: from.y + 10 }, 14);
      byTouch++;
    } else {
      await p.key(side === 'left' ? 'ArrowLeft' : 'ArrowRight');
    }
    const moved = await p.waitFor('answer', async () => {
      const now = await p.state();
      return now.season_cards > before || now.phase !== 'card' ? now : null;
    }, 4000);
    if (!check(moved !== null, `answer ${answers + 1} (${side}) is taken`)) break;
    answers++;
  }
  check(st && st.phase === 'season_report', `the careful coach reaches the season's end (${st && st.phase})`);
  check(splashes === 5 && chapters.join(',') === '0,1,2,3,4', `five chapter splashes in order (${chapters})`);
  check(answers > 20 && byTouch > 4, `the season is played by keys and touch (${answers} answers, ${byTouch} by touch)`);
  check(matches > 3, `matches are played on the way (${matches} match cards)`);

  const stay = await p.waitNode('ReportStayButton', 8000);
  if (!check(stay !== null, 'the season report shows')) return screens;
  seen('report');
  await sleep(1200);  // the report's entrance
  const png = await p.shot('report.png');
  const title = await p.node('ReportHeader');
  const [button, dimmed] = await p.pixels(png, [[centre(stay).x, centre(stay).y], [3, 3]]);
  check(lum(button) > lum(dimmed) + 20, `the report's stay button is lit over the dimmed play screen (${button} vs ${dimmed})`);
  check(playShot === null || !png.equals(playShot), 'the report is drawn over the play screen');
  check(title !== null && /^SEZON 1 /.test(title.text), `the report is titled (${title && title.text})`);
  // The arrows answer nothing under the report.
  const cards = (await p.state()).season_cards;
  await p.key('ArrowLeft');
  await sleep(400);
  check((await p.state()).season_cards === cards, 'the arrows answer nothing under the report');

  await p.touch(centre(stay));
  const label = await p.waitFor('season 2', async () => {
    const n = await p.node('ClubSeasonLabel');
    return n && /SEZON 2/.test(n.text) && (await p.node('ChapterContinueButton')) ? n : null;
  }, 6000);
  check(label !== null, `staying at the club opens the next season's first splash (${label && label.text})`);
  seen('splash');
  check(screens.join(' → ') === 'title → setup → offers → splash → play → splash → play → splash → play → splash → play → splash → play → report → splash',
    `the screens come in order (${screens.join(' → ')})`);
  return screens;
}

// An answer by the arrow keys once the card takes input; the most effects
// (non-looping sources) that played at once while it was taken.
async function answerAndListen(p) {
  await p.waitCard();
  const st = await p.state();
  await p.key(carefulSide(st) === 'left' ? 'ArrowLeft' : 'ArrowRight');
  let peak = 0;
  const end = Date.now() + 900;
  while (Date.now() < end) {
    const a = await p.audio();
    peak = Math.max(peak, a.playing - (a.music ? 1 : 0));
    await sleep(30);
  }
  const taken = await p.waitFor('answer', async () => (await p.state()).season_cards > st.season_cards, 3000);
  return taken ? peak : -1;
}

async function soundSwitch(p, base) {
  await sleep(600);
  await p.key('Enter');
  check(await p.waitCard(), 'the next season deals its first card');
  const heard = await answerAndListen(p);
  check(heard > 0, `an answer plays its effects (${heard} at once)`);
  await p.waitCard();
  await p.tap('AudioButton');
  const off = await p.waitFor('music off', async () => {
    const [st, a] = [await p.state(), await p.audio()];
    return !st.music_playing && !a.music ? { st, a } : null;
  }, 3000);
  check(off !== null && !off.st.music && !off.st.sfx, 'the sound switch stops the music and turns the effects off');
  const silent = await answerAndListen(p);
  check(silent === 0, `with the switch off an answer plays no effect (${silent})`);
  await p.storeSettled();
  const stored = JSON.parse(await p.readFile(PROFILE));
  check(stored.sfx_enabled === false && stored.music_enabled === false, 'the profile keeps the switch off');
  const counted = counters(await p.readFile(PROFILE));

  // Sound off survives a reload: the first key wakes the page's sound, but
  // the music never starts.
  check(await p.open(`${base}/index.html`) !== null, 'the title shows again after a reload');
  await p.key('ArrowLeft');
  const woke = await p.waitFor('sound', async () => {
    const a = await p.audio();
    return a.state === 'running' ? a : null;
  }, 5000);
  await sleep(1500);
  const [st, a] = [await p.state(), await p.audio()];
  check(woke !== null, 'the first key starts the page\'s sound');
  check(!st.music && !st.music_playing && !a.music, `with the switch off the title stays silent (${JSON.stringify(a)})`);
  const reloaded = await p.readFile(PROFILE);
  check(reloaded !== null && JSON.stringify(counters(reloaded)) === JSON.stringify(counted),
    `the profile's counters survive the reload (${reloaded ? JSON.stringify(counters(reloaded)) : 'no profile'})`);
}

// The first tactic's icon near its corner, where the packaged icon leaves
// the medallion showing through.
async function tacticIconCorner(p, file) {
  const icon = await p.waitNode('TacticIcon', 5000);
  if (!icon) return null;
  await sleep(800);  // the setup's entrance
  const at = await p.node('TacticIcon');
  const png = await p.shot(file);
  const [corner] = await p.pixels(png, [[at.x + at.w * 0.1, at.y + at.h * 0.1]]);
  return corner;
}

async function brokenProfile(p, base) {
  // The page's own store hook writes it through.
  await p.eval(`Module.FS.writeFile(${JSON.stringify(PROFILE)}, '{"reign_count": 4, "total_cards')`);
  await p.storeSettled();
  check(await p.open(`${base}/index.html`) !== null, 'the title shows over a broken profile');
  const st = await p.state();
  check(st.music, 'a broken profile reads as new: the sound is on again');
  await startNewCareer(p);
  check(await p.waitNode('ContinueToOffersButton') !== null, 'a broken profile starts a new setup');
  return tacticIconCorner(p, 'setup.png');
}

// The update dialog's button once it reads `text`.
function actionReads(p, text, timeout) {
  return p.waitFor(text, async () => {
    const n = await p.node('UpdateActionButton');
    return n && n.text === text ? n : null;
  }, timeout);
}

// The dialog's offer, once its sheet has grown in and the button stands still.
async function updateOffer(p) {
  const offered = await actionReads(p, 'ŞİMDİ GÜNCELLE', 10000);
  if (!offered) return null;
  await sleep(700);
  return p.node('UpdateActionButton');
}

// An unsigned manifest is not read: a forced offer of a new base build opens
// no dialog, and the player who asks is told why. The server's 404 for the
// missing signature is the one miss the page may log; it is returned.
async function unsignedManifest(p, base, manifest, logs) {
  publish(manifest, JSON.stringify({ version: '9.9.9', version_code: 9, min_apk_version_code: 2, force: true,
    apk_url: 'https://127.0.0.2:9/app', expires: tomorrow() }), false);
  const before = logs.length;
  check(await p.open(`${base}/index.html`) !== null, 'the title shows with an unsigned manifest on the server');
  await sleep(2500);  // past the automatic check
  check(!(await p.node('UpdateActionButton')), 'an unsigned forced base-build offer opens no dialog');
  await p.tap('VersionCheckButton');
  const told = await p.waitFor('refusal toast', async () => {
    const n = await p.node('ToastSubtitle');
    return n && n.text === SIGNATURE_REFUSED ? n : null;
  }, 10000);
  check(told !== null, `a manual check says the signature does not hold (${SIGNATURE_REFUSED})`);
  check(!(await p.node('UpdateActionButton')), 'nor does the manual check open the dialog');
  const misses = [];
  for (let i = logs.length - 1; i >= before; i--) {
    if (logs[i].startsWith('Failed to load resource')) misses.push(...logs.splice(i, 1));
  }
  return misses;
}

async function update(p, base, manifest, patch, iconBefore) {
  // A pack that does not match the (signed) manifest's digest is refused, and
  // nothing is kept of it.
  const wrong = JSON.parse(patch.manifest);
  wrong.pck_sha256 = 'ab'.repeat(32);
  publish(manifest, JSON.stringify(wrong));
  check(await p.open(`${base}/index.html`) !== null, 'the title shows with a mismatched pack on the server');
  const first = await updateOffer(p);
  if (check(first !== null, 'the mismatched pack is offered')) {
    await p.touch(centre(first));
    const failed = await p.waitFor('refusal', async () => {
      const [status, action] = [await p.node('UpdateStatus'), await p.node('UpdateActionButton')];
      return status && action && action.text === 'TEKRAR DENE' ? status : null;
    }, 20000);
    check(failed !== null && failed.text === 'Dosya doğrulama (SHA256) başarısız.',
      `the digest check refuses it (${failed && failed.text})`);
    check(await p.node('UpdateLaterButton') !== null, 'the refusal can be put off');
    check(!(await p.exists(`${STORE}/updates/patch.pck`)) && !(await p.exists(`${STORE}/updates/patch.pck.tmp`)),
      'nothing of the refused pack is kept');
  }

  // The manifest and the signature exactly as veldar-ota made them.
  manifest.text = patch.manifest;
  manifest.sig = patch.sig;
  // The update server is the page's own host: an address naming another is
  // not taken.
  check(await p.open(`${base}/index.html?--update-server=https://127.0.0.1:9`) !== null,
    'the title shows with an update on the server');
  const action = await updateOffer(p);
  if (!check(action !== null, 'the automatic check offers the patch in the update dialog')) return;
  const comparison = await p.node('UpdateComparison');
  check(comparison !== null && /^Mevcut: v1\.0\.0 {2}→ {2}Yeni: v1\.0\.1 {2}• {2}Boyut: /.test(comparison.text),
    `the dialog compares the versions (${comparison && comparison.text})`);
  await p.touch(centre(action));
  const done = await actionReads(p, 'UYGULA & YENİDEN BAŞLAT', 20000);
  if (!done) {
    const [status, progress] = [await p.node('UpdateStatus'), await p.node('UpdateProgressText')];
    console.log(`     dialog: ${JSON.stringify({ status, progress, action: await p.node('UpdateActionButton') })}`);
  }
  if (!check(done !== null, 'the download finishes and the dialog offers to apply it')) return;
  check(!(await p.node('UpdateLaterButton')), 'a finished patch leaves no way but to apply it');
  await p.storeSettled();
  const meta = JSON.parse(await p.readFile(`${STORE}/updates/patch_meta.json`) || '{}');
  const packSha = require('crypto').createHash('sha256')
    .update(fs.readFileSync(path.join(patch.out, 'ota', 'patch-1.0.1.pck'))).digest('hex');
  check(await p.exists(`${STORE}/updates/patch.pck`) && !(await p.exists(`${STORE}/updates/patch.pck.tmp`)),
    'the pack is stored in the persistent store, the download file gone');
  check(meta.sha256 === packSha && meta.version === '1.0.1' && meta.version_code === 2 && meta.base_apk_code === 1,
    `the pack's metadata records its verified digest (${meta.sha256})`);
  check((await p.state()).version === 'v1.0.1 (OTA)', 'the patch is mounted at once');
  await p.touch(centre(done));
  check(await p.waitGone('UpdateActionButton', 5000), 'applying rebuilds the game without the dialog');

  // The next start mounts the stored pack: the patched text shows, and the
  // same manifest offers nothing more.
  check(await p.open(`${base}/index.html`) !== null, 'the title shows after a reload');
  check((await p.state()).version === 'v1.0.1 (OTA)', 'the next start mounts the stored patch');
  await startNewCareer(p);
  const desc = await p.waitNode('TacticDesc', 5000);
  check(desc !== null && desc.text === PATCHED_DESC, `the patch's text shows in the setup (${desc && desc.text})`);
  const iconAfter = await tacticIconCorner(p, 'setup-patched.png');
  check(iconBefore && iconAfter && iconAfter[3] === 255 && diff(iconBefore, iconAfter) > 60,
    `the patch's new icon shows, drawn from the pictures the tool made of its SVG (${iconBefore} → ${iconAfter})`);
  await sleep(2500);  // past the automatic check
  check(!(await p.node('UpdateActionButton')), 'a mounted patch is not offered again');
}

// A stored patch whose content does not load is refused at the next start:
// the packaged content plays, and the patch is gone from the store.
async function brokenUpdate(p, base, manifest, broken, logs) {
  manifest.text = broken.manifest;
  manifest.sig = broken.sig;
  check(await p.open(`${base}/index.html`) !== null, 'the title shows with a broken patch on the server');
  const action = await updateOffer(p);
  if (!check(action !== null, 'the broken patch is offered')) return;
  await p.touch(centre(action));
  const done = await actionReads(p, 'UYGULA & YENİDEN BAŞLAT', 20000);
  if (!check(done !== null, 'the broken patch downloads (its digest matches)')) return;
  await p.storeSettled();
  publish(manifest, JSON.stringify({ version: '1.0.2', version_code: 3, expires: tomorrow() }));
  check(await p.open(`${base}/index.html`) !== null, 'the title shows over the broken patch');
  const st = await p.state();
  check(st.version === 'v1.0.0' && logs.some((l) => l.startsWith('UpdateManager: Patch content refused')),
    `the next start refuses the patch and runs as built (${st.version})`);
  await p.storeSettled();
  check(!(await p.exists(`${STORE}/updates/patch.pck`)) && !(await p.exists(`${STORE}/updates/patch_meta.json`)),
    'the refused patch is cleared from the store');
  await startNewCareer(p);
  const desc = await p.waitNode('TacticDesc', 5000);
  check(desc !== null && desc.text === PACKAGED_DESC, `the packaged text shows again (${desc && desc.text})`);
}

// A script from the page's own host plays (the desktop's --script format);
// one from another host is not taken.
async function scripts(p, base, logs) {
  check(await p.open(`${base}/index.html?script=/test/setup.jsonl`) !== null, 'the title shows with a script');
  check(await p.waitNode('ContinueToOffersButton', 8000) !== null, 'the script\'s click opens the setup');
  const quit = await p.waitFor('quit', () => p.eval('Module.gameExitCode !== undefined'), 8000);
  check(quit && (await p.eval('Module.gameExitCode')) === 0, 'the script quits the game, every step done');
  await p.page.goto(`${base}/index.html?script=https://127.0.0.2:9/setup.jsonl`);
  check(await p.waitNode('PlayButton', 60000) !== null && logs.some((l) => l.startsWith('script not taken')),
    'a script from another host is not taken');
}

// The address passes only what the page reads whole against its allow-list:
// a NUL that would cut an argument short, a path to write, a data folder or
// another server are all dropped with a warning, and the profile stays one.
async function hostileAddress(p, base, logs) {
  const before = '{"reign_count": 9}';
  await p.eval(`Module.FS.writeFile(${JSON.stringify(PROFILE)}, ${JSON.stringify(before)})`);
  await p.storeSettled();
  const hostile = ['--seed=7', '--seed=3%00--data-dir=/store', `--screenshot=${encodeURIComponent(PROFILE)}`,
    '--data-dir%00=/tmp', '--update-server=https://127.0.0.1:9', '--bench-json=/store/x', '--frames=1%0a2'].join('&');
  const warned = logs.length;
  check(await p.open(`${base}/index.html?${hostile}`) !== null, 'the title shows with a hostile address');
  const args = JSON.parse(await p.eval('JSON.stringify(Module.arguments)'));
  check(JSON.stringify(args) === JSON.stringify(['--seed', '7', '--update-server', base]),
    `only the whole, allowed option is passed on (${JSON.stringify(args)})`);
  check(logs.slice(warned).filter((l) => l.startsWith('not taken from the address')).length === 6,
    'each dropped part is warned about');
  await p.storeSettled();
  const after = await p.readFile(PROFILE);
  check(after === before, `the stored profile is untouched (${after && after.slice(0, 40)})`);
}

const SETUP_SCRIPT = '{"at": 1.0, "click": "PlayButton"}\n{"at": 2.5, "quit": true}\n';

(async () => {
  const t0 = Date.now();
  fs.mkdirSync(outDir, { recursive: true });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'veldar-web-test-'));
  const trust = makeTrust(path.join(work, 'tls'));
  const manifest = {};
  publish(manifest, JSON.stringify({ version: '1.0.0', version_code: 1, expires: tomorrow() }));
  const routes = updateRoutes(path.join(work, 'patch-out'), manifest);
  routes['/test/setup.jsonl'] = (req, res) => { res.writeHead(200, { 'Content-Type': 'text/plain' }); res.end(SETUP_SCRIPT); };
  const served = site(work);
  const server = await serve(served.dir, routes, { key: trust.key, cert: trust.cert });
  const patch = makePatch(work, server.url);
  const broken = makeBrokenPatch(work, server.url);
  routes.pack('patch-1.0.1.pck');
  routes.pack('patch-1.0.2.pck');

  const { context, page, cdp } = await launch(path.join(work, 'profile'), trust.home);
  // The browser's answer to an installed app asking to keep its store.
  await cdp.send('Browser.grantPermissions', { origin: server.url, permissions: ['durableStorage'] });
  const logs = [];
  try {
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));
    const p = new Page(page, cdp, check, outDir);
    const base = server.url;

    await loadAndLayout(p, `${base}/index.html`);
    await installable(p, served.dir, served.files);
    await sideways(p);
    await soundWaitsForTheFirstTouch(p);
    await playASeason(p);
    await persisted(p);
    await soundSwitch(p, base);
    const icon = await brokenProfile(p, base);
    const misses = await unsignedManifest(p, base, manifest, logs);
    check(misses.length <= 2, `the page missed only the absent signature file (${misses.length})`);
    await update(p, base, manifest, patch, icon);
    await brokenUpdate(p, base, manifest, broken, logs);
    await scripts(p, base, logs);
    await hostileAddress(p, base, logs);
    check(!logs.some((l) => l.startsWith('page error')), 'no error reached the page');
    check(!logs.some((l) => l.includes('FS.syncfs operations in flight')), 'the store is never synced while it is read back');
    check(!logs.some((l) => l.startsWith('Failed to load resource')), 'every file the page asks for is there');
    await offline(p, base, server);
  } catch (e) {
    check(false, 'the run finished: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), logs.join('\n') + '\n');
    await context.close();
    server.close();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`web test: ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  if (failures) {
    console.log(`${failures} check(s) failed; the page's console is in ${path.join(outDir, 'console.log')}`);
    process.exit(1);
  }
  console.log('web test: all checks passed');
})();
