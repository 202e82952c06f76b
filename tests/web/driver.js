// Drives the browser build's page through the DevTools protocol: the game's
// own page hooks (veldar_find_node, veldar_play_state), its file system,
// the browser's audio, touches and keys, screenshots and their pixels.
// Every look into the page is made without a user gesture, so only real
// touches and keys count as the player's.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const VIEW = { width: 405, height: 720 };  // 9:16
const DPR = 2;

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
function centre(r) { return { x: r.x + r.w / 2, y: r.y + r.h / 2 }; }

// The page, seen and touched through the DevTools protocol. check(ok, what)
// reports a step that could not be taken; outDir takes the screenshots.
class Page {
  constructor(page, cdp, check, outDir) { this.page = page; this.cdp = cdp; this.check = check; this.outDir = outDir; }

  // Evaluates an expression in the page without a user gesture (the
  // page's own evaluate would count as one and wake the sound up).
  async eval(expression) {
    const r = await this.cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(`page: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  async ready() {
    return this.eval("typeof Module !== 'undefined' && !!Module.calledRun && !!Module.ccall");
  }

  async node(name) {
    if (!(await this.ready())) return null;
    return JSON.parse(await this.eval(`Module.ccall('veldar_find_node', 'string', ['string'], [${JSON.stringify(name)}])`));
  }

  async state() {
    if (!(await this.ready())) return null;
    return JSON.parse(await this.eval("Module.ccall('veldar_play_state', 'string', [], [])"));
  }

  async waitFor(what, test, timeout = 30000) {
    const end = Date.now() + timeout;
    while (Date.now() < end) {
      const v = await test();
      if (v) return v;
      await sleep(100);
    }
    return null;
  }

  waitNode(name, timeout) { return this.waitFor(name, () => this.node(name), timeout); }
  // A card on the table that takes input.
  waitCard(timeout = 6000) {
    return this.waitFor('card', async () => { const s = await this.state(); return s && s.card_ready; }, timeout);
  }
  async waitGone(name, timeout = 15000) {
    return (await this.waitFor(name, async () => !(await this.node(name)), timeout)) === true;
  }

  // A touch on the canvas, in its CSS pixels: start, moves, end.
  async touch(from, to = from, steps = 1) {
    const box = await this.page.locator('#canvas').boundingBox();
    const at = (p) => [{ x: box.x + p.x, y: box.y + p.y, id: 1 }];
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(from) });
    for (let i = 1; i <= steps; i++) {
      const p = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(p) });
      await sleep(16);
    }
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async tap(name) {
    const r = await this.waitNode(name);
    if (!this.check(r !== null, `${name} shows`)) return false;
    await this.touch(centre(r));
    return true;
  }

  key(name) { return this.page.keyboard.press(name); }

  async readFile(file) {
    return this.eval(`(() => { try { return new TextDecoder().decode(Module.FS.readFile(${JSON.stringify(file)})); }
                               catch (e) { return null; } })()`);
  }

  async exists(file) {
    return this.eval(`(() => { try { Module.FS.stat(${JSON.stringify(file)}); return true; } catch (e) { return false; } })()`);
  }

  async storeSettled() {
    return this.waitFor('store', () => this.eval('!!(Module.storeSynced && Module.storeSynced())'), 15000);
  }

  // What the browser's audio shows: the context's state and clock, and the
  // OpenAL sources that are sounding (the looping one is the music).
  async audio() {
    return this.eval(`(() => {
      const ctx = (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx : null;
      if (!ctx) return { state: 'none', time: 0, music: false, playing: 0 };
      // A source reads as playing until its state is next asked for; what
      // sounds is a scheduled buffer whose end is still ahead of the clock.
      const now = ctx.audioCtx.currentTime;
      const live = ctx.sources.filter((s) => s && s.state === 0x1012 &&
        s.audioQueue.some((b) => b.loop || now < b._startTime + b._duration));
      return { state: ctx.audioCtx.state, time: ctx.audioCtx.currentTime,
               music: live.some((s) => s.looping), playing: live.length };
    })()`);
  }

  async shot(file) {
    const png = await this.page.locator('#canvas').screenshot();
    fs.writeFileSync(path.join(this.outDir, file), png);
    return png;
  }

  // The screenshot's pixels at CSS (x, y), through the browser's own decoder.
  async pixels(png, points) {
    return this.eval(`(async () => {
      const img = new Image();
      img.src = 'data:image/png;base64,${png.toString('base64')}';
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width; c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return ${JSON.stringify(points)}.map(([x, y]) =>
        Array.from(g.getImageData(Math.round(x * ${DPR}), Math.round(y * ${DPR}), 1, 1).data));
    })()`);
  }

  async open(url) {
    await this.page.goto(url);
    return this.waitNode('PlayButton', 60000);
  }
}


// Headless Chromium on a profile folder of its own, with HOME pointing at
// home (where the NSS database of the test's certificate authority lives).
async function launch(profileDir, home) {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--autoplay-policy=user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
    env: { ...process.env, HOME: home },
    viewport: VIEW, deviceScaleFactor: DPR, hasTouch: true,
  });
  const page = context.pages()[0] || await context.newPage();
  return { context, page, cdp: await context.newCDPSession(page) };
}

module.exports = { Page, launch, sleep, centre, VIEW, DPR };
