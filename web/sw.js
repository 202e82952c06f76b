// The page's service worker: the game's files are cached on the first visit
// and served from the cache from then on, offline too. The build writes its
// own digest into this file (BUILD below), so a new build is a new worker:
// the browser finds it changed at the next visit, and the new worker fetches
// the new files into a cache of its own before it takes over and drops the
// old one. The update folder (ota/) is never cached: the game asks the server
// for a new patch every time, and keeps a downloaded one in its own store.
'use strict';
const BUILD = '@VELDAR_WEB_BUILD@';
const FILES = [@VELDAR_WEB_FILES@];
const CACHE = 'veldar-' + BUILD;
const PREFIX = 'veldar-';

self.addEventListener('install', (event) => {
  // Every file checked with the server (a 304 when the HTTP cache holds it
  // already): a file of an older build must not land in this build's cache.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

// The page's own folder, where the files of FILES live.
const scope = new URL(self.registration.scope);

function cachedName(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length);
  if (name === '') return 'index.html';
  return FILES.includes(name) ? name : null;
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  const name = cachedName(url);
  if (name === null) return;  // ota/, scripts: the network alone
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(name).then((hit) =>
    // A file missing from the cache (a cache the browser cleared) comes
    // from the network and is kept for the next time.
    hit || fetch(event.request).then((response) => {
      if (response.ok) cache.put(name, response.clone());
      return response;
    }))));
});
