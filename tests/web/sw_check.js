// The service worker of a browser build (BUILD_WEB_DIR/sw.js) run in Node.js
// against a small stand-in for the browser's caches and network: what the
// browser itself does (fetching sw.js at a visit, starting the new worker)
// is its own; what this worker does with it is checked here.
//   1. its install caches every file of served-files.txt but sw.js, each
//      checked with the host (no-cache), and a failed file fails the install;
//   2. a new build (another digest) installs into a cache of its own, and its
//      activation drops the old build's cache and leaves other caches alone;
//   3. it serves the page's files from the cache (the address's query
//      ignored, "/" as index.html) and leaves ota/, other folders, other
//      hosts and POSTs to the network; a file the cache lost comes from the
//      network and is kept.
//   node tests/web/sw_check.js BUILD_WEB_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const dir = path.resolve(process.argv[2] || 'build-web');
const SCOPE = 'https://games.example/veldar/';
let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures++;
}

// The browser's caches: name -> Map(url -> body).
function makeCaches() {
  const store = new Map();
  const open = async (name) => {
    if (!store.has(name)) store.set(name, new Map());
    const c = store.get(name);
    return {
      addAll: async (requests) => {
        const got = [];
        for (const r of requests) {
          const res = await network(r);
          if (!res.ok) throw new TypeError(`${r.url}: ${res.status}`);
          got.push([r.url, res]);
        }
        for (const [url, res] of got) c.set(url, res);
      },
      match: async (name) => c.get(new URL(name, SCOPE).href),
      put: async (name, res) => { c.set(new URL(name, SCOPE).href, res); },
    };
  };
  return { store, api: { open, keys: async () => [...store.keys()], delete: async (n) => store.delete(n) } };
}

// The host: every file of the build folder; `missing` names files it lacks.
const requests = [];
let missing = new Set();
async function network(request) {
  const url = new URL(request.url);
  requests.push({ url: url.href, cache: request.cache });
  const name = url.pathname.slice(new URL(SCOPE).pathname.length);
  const ok = url.href.startsWith(SCOPE) && !missing.has(name) && fs.existsSync(path.join(dir, name));
  return { ok, status: ok ? 200 : 404, body: `network:${name}`, clone() { return this; } };
}

class Request {
  constructor(url, init = {}) { this.url = new URL(url, SCOPE).href; this.cache = init.cache || 'default'; this.method = init.method || 'GET'; }
}

// One worker script, loaded as the browser would: its events, run to the end.
function loadWorker(source, caches) {
  const listeners = {};
  const self = {
    registration: { scope: SCOPE },
    addEventListener: (type, fn) => { listeners[type] = fn; },
    skipWaiting: async () => { self.skipped = true; },
    clients: { claim: async () => { self.claimed = true; } },
  };
  vm.runInNewContext(source, { self, caches: caches.api, fetch: network, Request, URL, Promise, console });
  const fire = async (type, extra = {}) => {
    let waited = null, responded = null;
    listeners[type]({ ...extra, waitUntil: (p) => { waited = p; }, respondWith: (p) => { responded = p; } });
    if (waited) await waited;
    return responded ? await responded : null;
  };
  return { self, fire };
}

(async () => {
  const source = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const served = fs.readFileSync(path.join(dir, 'served-files.txt'), 'utf8').split('\n').filter(Boolean);
  const build = /const BUILD = '([0-9a-f]+)'/.exec(source);
  check(build !== null, `the worker carries the build's digest (${build && build[1]})`);
  const cacheName = `veldar-${build[1]}`;

  // 1. The first visit.
  const caches = makeCaches();
  caches.store.set('another-site-cache', new Map());
  const first = loadWorker(source, caches);
  await first.fire('install');
  const cached = [...(caches.store.get(cacheName) || new Map()).keys()].map((u) => u.slice(SCOPE.length)).sort();
  const expected = served.filter((f) => f !== 'sw.js').sort();
  check(JSON.stringify(cached) === JSON.stringify(expected), `the install caches the page's files (${cached.length}: ${cached})`);
  check(requests.length === expected.length && requests.every((r) => r.cache === 'no-cache'),
    'each file is checked with the host, not taken from the HTTP cache');
  check(first.self.skipped === true, 'the new worker does not wait for old pages to close');
  await first.fire('activate');
  check(first.self.claimed === true, 'the activated worker takes the open page');

  // 2. A new build, then one that cannot fetch its files.
  const next = source.replace(`const BUILD = '${build[1]}'`, `const BUILD = '${build[1]}-next'`);
  const second = loadWorker(next, caches);
  await second.fire('install');
  check(caches.store.has(`${cacheName}-next`) && caches.store.has(cacheName), 'a new build installs beside the old one');
  await second.fire('activate');
  check(JSON.stringify([...caches.store.keys()].sort()) === JSON.stringify(['another-site-cache', `${cacheName}-next`]),
    `its activation drops the old build's cache alone (${[...caches.store.keys()]})`);
  missing = new Set(['index.wasm']);
  const broken = loadWorker(source.replace(`const BUILD = '${build[1]}'`, `const BUILD = '${build[1]}-broken'`), caches);
  let failed = false;
  await broken.fire('install').catch(() => { failed = true; });
  check(failed && caches.store.has(`${cacheName}-next`), 'a build whose files the host lacks fails to install, and the old one stays');
  missing = new Set();

  // 3. Serving.
  requests.length = 0;
  const fetchOf = (url, method = 'GET') => second.fire('fetch', { request: new Request(url, { method }) });
  const page = await fetchOf(`${SCOPE}index.html?--seed=3`);
  const root = await fetchOf(SCOPE);
  const wasm = await fetchOf(`${SCOPE}index.wasm`);
  check(page && root && wasm && requests.length === 0, 'the page\'s files come from the cache, the query and "/" too');
  for (const url of [`${SCOPE}ota/version.json?t=1`, `${SCOPE}ota/patch-1.0.1.pck`, `${SCOPE}test/setup.jsonl`,
    'https://elsewhere.example/veldar/index.js', `${SCOPE}../index.html`]) {
    check(await fetchOf(url) === null, `left to the network: ${url}`);
  }
  check(await fetchOf(`${SCOPE}index.html`, 'POST') === null, 'a POST is left to the network');
  caches.store.get(`${cacheName}-next`).delete(`${SCOPE}index.data`);
  const lost = await fetchOf(`${SCOPE}index.data`);
  check(lost && lost.body === 'network:index.data' && caches.store.get(`${cacheName}-next`).has(`${SCOPE}index.data`),
    'a file the cache lost comes from the network and is kept again');

  if (failures) {
    console.log(`service worker: ${failures} check(s) failed`);
    process.exit(1);
  }
  console.log('service worker: all checks passed');
})();
