// What makes the page an installable game that plays offline: the service
// worker (sw.js) that keeps its files, and, at the first save, the request
// that the browser keep the stored profile rather than evict it when space
// runs short. Loaded by index.html after Module is defined.
(function () {
  // Registered once the page has loaded, so the worker's copies do not
  // compete with the page's own downloads. At every later visit the browser
  // itself asks the host for sw.js again: a new build is a new worker, which
  // fetches the new files in the background for the visit after.
  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.hostname === 'localhost' ||
                                       location.hostname === '127.0.0.1')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.error('offline play unavailable: ' + e);
      });
    });
  }

  // page.js calls this after each write of the store reached the database.
  // The browser is asked once a page: it remembers its answer.
  Module['storePersisted'] = null;  // null: not asked yet; then the answer
  Module['onStoreWritten'] = function () {
    if (Module['storePersisted'] !== null || !navigator.storage || !navigator.storage.persist) return;
    Module['storePersisted'] = 'asking';
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      Module['storePersisted'] = granted;
      if (!granted) console.warn('the browser may clear the stored profile when space runs short');
    }, function (e) {
      Module['storePersisted'] = false;
      console.warn('stored profile not made persistent: ' + e);
    });
  };
})();
