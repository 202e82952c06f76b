// Plays the browser build in headless Chromium: the title after the loading
// bar, a canvas in portrait proportions at the device pixel ratio, the setup
// and the offers by touch and keys, a few answers by keys and by a touch
// drag, a screenshot of the play screen with pixel checks, and a reload that
// keeps the profile's counters.
//   node tests/web/play.js BUILD_WEB_DIR [OUT_DIR]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');
const { serve } = require('./serve.js');

const dir = path.resolve(process.argv[2] || 'build-web');
const outDir = path.resolve(process.argv[3] || path.join(dir, 'web-test'));
const PROFILE = '/store/veldar/veldar_ve_zimral_save.json';
const VIEW = { width: 405, height: 720 };  // 9:16
const DPR = 2;

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
  return ok;
}

async function node(page, name) {
  return page.evaluate((n) => {
    if (typeof Module === 'undefined' || !Module.calledRun || !Module.ccall) return null;
    return JSON.parse(Module.ccall('veldar_find_node', 'string', ['string'], [n]));
  }, name);
}

async function waitNode(page, name, timeout = 30000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    const r = await node(page, name);
    if (r) return r;
    await page.waitForTimeout(100);
  }
  return null;
}

async function waitGone(page, name, timeout = 15000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (!(await node(page, name))) return true;
    await page.waitForTimeout(100);
  }
  return false;
}

// A card deals in with an animation of its own: input waits for it.
const DEAL_MS = 1300;

function centre(r) { return { x: r.x + r.w / 2, y: r.y + r.h / 2 }; }

// A touch on the canvas, in its CSS pixels, through the DevTools protocol so
// the page sees real touch events (start, moves, end).
async function touch(cdp, page, from, to = from, steps = 1) {
  const box = await page.locator('#canvas').boundingBox();
  const at = (p) => [{ x: box.x + p.x, y: box.y + p.y, id: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(from) });
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
    await page.waitForTimeout(16);
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

async function tapNode(cdp, page, name) {
  const r = await waitNode(page, name);
  if (!check(r !== null, `${name} shows`)) return false;
  await touch(cdp, page, centre(r));
  return true;
}

async function profileText(page) {
  return page.evaluate((file) => {
    try { return new TextDecoder().decode(Module.FS.readFile(file)); } catch (e) { return null; }
  }, PROFILE);
}

async function storeSettled(page) {
  await page.waitForFunction(() => Module.storeSynced && Module.storeSynced(), null, { timeout: 15000 });
}

function counters(text) {
  const j = JSON.parse(text);
  const out = {};
  for (const [k, v] of Object.entries(j)) if (typeof v === 'number' && /count|total_|best_/.test(k)) out[k] = v;
  return out;
}

// Reads the screenshot's pixel at CSS (x, y) through the browser's own decoder.
async function pixels(page, png, points) {
  return page.evaluate(async ({ data, points }) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + data;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width; c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return points.map(([x, y]) => Array.from(g.getImageData(Math.round(x), Math.round(y), 1, 1).data));
  }, { data: png.toString('base64'), points });
}

(async () => {
  fs.mkdirSync(outDir, { recursive: true });
  const server = await serve(dir);
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'veldar-web-test-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    viewport: VIEW, deviceScaleFactor: DPR, hasTouch: true,
  });
  const logs = [];
  try {
    const page = context.pages()[0] || await context.newPage();
    page.on('console', (m) => logs.push(m.text()));
    page.on('pageerror', (e) => logs.push('page error: ' + e.message));
    const cdp = await context.newCDPSession(page);

    const started = Date.now();
    await page.goto(`${server.url}/index.html`);
    check(await page.locator('#loading').isVisible(), 'the loading bar shows while the data arrives');
    const play = await waitNode(page, 'PlayButton', 60000);
    check(play !== null, `the title shows (${Date.now() - started} ms after the page was opened)`);
    await page.waitForFunction(() => document.getElementById('loading').classList.contains('done'));

    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { w: r.width, h: r.height, pw: c.width, ph: c.height };
    });
    check(Math.abs(canvas.h - VIEW.height) < 1 && Math.abs(canvas.w - VIEW.width) < 1,
      `the canvas fills the portrait window (${canvas.w}x${canvas.h})`);
    check(canvas.pw === Math.round(canvas.w * DPR) && canvas.ph === Math.round(canvas.h * DPR),
      `the canvas draws at the device pixel ratio (${canvas.pw}x${canvas.ph})`);

    // A wide window keeps a 9:16 column; the canvas follows the resize.
    await page.setViewportSize({ width: 1200, height: 720 });
    await page.waitForTimeout(500);
    const wide = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { w: r.width, h: r.height, pw: document.getElementById('canvas').width };
    });
    check(Math.abs(wide.w - 405) < 1 && Math.abs(wide.h - 720) < 1 && wide.pw === 810,
      `a wide window shows the portrait column (${wide.w}x${wide.h}, ${wide.pw} px)`);
    await page.setViewportSize(VIEW);
    await page.waitForTimeout(500);

    // The title by touch; sound may start with it.
    await tapNode(cdp, page, 'PlayButton');
    check(await waitNode(page, 'ContinueToOffersButton') !== null, 'a touch on the title opens the setup');
    const audio = await page.evaluate(() => {
      const ctx = (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
      return ctx ? ctx.state : 'none';
    });
    check(audio === 'running', `sound runs after the first touch (${audio})`);

    // The setup: a name by touch, then on by the keys.
    await tapNode(cdp, page, 'RandomNameButton');
    await page.mouse.click(1, 1);  // nothing focused: Enter goes on
    await page.keyboard.press('Enter');
    check(await waitNode(page, 'SignContractButton') !== null, 'Enter in the setup opens the offers');

    // The offers by the keys: the next club, then sign.
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(200);
    await page.keyboard.press('Enter');
    check(await waitGone(page, 'SignContractButton'), 'Enter signs the offer');
    // The chapter splash, if it shows, closes on Enter.
    const splash = await waitNode(page, 'ChapterContinueButton', 8000);
    if (splash) {
      await page.waitForTimeout(600);
      await page.keyboard.press('Enter');
      check(await waitGone(page, 'ChapterContinueButton'), 'Enter closes the chapter splash');
    }

    // Answers: two by the arrow keys, one by a touch drag of the card.
    const card = await waitNode(page, 'SwipeCard');
    check(card !== null, 'the play screen shows a card');
    const before = await profileText(page);
    const startCards = before ? counters(before).total_cards_played || 0 : 0;
    const cardsNow = async () => {
      await page.waitForTimeout(1500);
      await storeSettled(page);
      const t = await profileText(page);
      return t ? counters(t).total_cards_played || 0 : 0;
    };
    for (const key of ['ArrowLeft', 'ArrowRight']) {
      await waitNode(page, 'SwipeCard');
      await page.waitForTimeout(DEAL_MS);
      await page.keyboard.press(key);
    }
    const byKeys = await cardsNow();
    check(byKeys === startCards + 2, `two answers by the arrow keys (cards played ${startCards} → ${byKeys})`);
    await page.waitForTimeout(DEAL_MS);
    const c = await waitNode(page, 'SwipeCard');
    if (check(c !== null, 'the next card shows')) {
      const from = centre(c);
      await touch(cdp, page, from, { x: Math.min(VIEW.width - 8, from.x + c.w * 0.6), y: from.y + 10 }, 14);
    }
    const byTouch = await cardsNow();
    check(byTouch === byKeys + 1, `an answer by a touch drag of the card (cards played ${byKeys} → ${byTouch})`);
    const afterPlay = await profileText(page);
    check(afterPlay !== null, 'the profile is written to the persistent store');
    const played = afterPlay ? counters(afterPlay) : {};

    // The play screen, with a few pixel checks: a drawn frame, the card in
    // the middle unlike the dark edge, the gauges' row lit.
    const shot = await page.locator('#canvas').screenshot();
    fs.writeFileSync(path.join(outDir, 'play.png'), shot);
    const card2 = await waitNode(page, 'SwipeCard');
    const mid = card2 ? centre(card2) : { x: VIEW.width / 2, y: VIEW.height / 2 };
    const [edge, middle, top] = await pixels(page, shot, [[2 * DPR, VIEW.height * DPR / 2], [mid.x * DPR, mid.y * DPR], [VIEW.width * DPR / 2, 40 * DPR]]);
    const lum = (p) => 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2];
    const diff = (a, b) => Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]);
    check(middle[3] === 255 && lum(middle) > 30, `the card is drawn (${middle})`);
    check(diff(middle, edge) > 60, `the card stands out from the edge (${middle} vs ${edge})`);
    check(top.some((v, i) => i < 3 && v > 0), `the top band is drawn (${top})`);

    // A reload keeps the profile.
    await page.reload();
    check(await waitNode(page, 'PlayButton', 60000) !== null, 'the title shows again after a reload');
    const reloaded = await profileText(page);
    check(reloaded !== null && JSON.stringify(counters(reloaded)) === JSON.stringify(played),
      `the profile's counters survive the reload (${reloaded ? JSON.stringify(counters(reloaded)) : 'no profile'})`);

    // A broken profile in the store reads as a new profile: the title, then a
    // setup from scratch.
    await page.evaluate((file) => Module.FS.writeFile(file, '{"reign_count": 4, "total_cards'), PROFILE);
    await page.evaluate(() => new Promise((done) => Module.FS.syncfs(false, done)));
    await page.reload();
    check(await waitNode(page, 'PlayButton', 60000) !== null, 'the title shows over a broken profile');
    await tapNode(cdp, page, 'PlayButton');
    check(await waitNode(page, 'ContinueToOffersButton') !== null, 'a broken profile starts a new setup');
    check(!logs.some((l) => l.startsWith('page error')), 'no error reached the page');
  } catch (e) {
    check(false, 'the run finished: ' + e.message);
  } finally {
    fs.writeFileSync(path.join(outDir, 'console.log'), logs.join('\n') + '\n');
    await context.close();
    server.close();
    fs.rmSync(profileDir, { recursive: true, force: true });
  }
  if (failures) {
    console.log(`${failures} check(s) failed; the page's console is in ${path.join(outDir, 'console.log')}`);
    process.exit(1);
  }
  console.log('web test: all checks passed');
})();
