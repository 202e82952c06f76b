// Runs inside the game's module before it starts: the arguments from the
// address, and the persistent store.

// "index.html?--gallery&--seed=3" starts the game with "--gallery --seed 3".
Module['arguments'] = Module['arguments'] || (function () {
  var args = [];
  var query = (typeof location !== 'undefined' && location.search) ? location.search.slice(1) : '';
  query.split('&').forEach(function (part) {
    if (!part) return;
    var text = decodeURIComponent(part.replace(/\+/g, ' '));
    var eq = text.indexOf('=');
    if (text.startsWith('--') && eq > 0) {
      args.push(text.slice(0, eq), text.slice(eq + 1));
    } else {
      args.push(text);
    }
  });
  return args;
})();

// The profile, the stored patch and the settings live under XDG_DATA_HOME,
// which is an IndexedDB-backed folder: read back before the game starts, and
// written back after every file the game writes or renames there. A store
// that cannot be read leaves the folder empty, which the game reads as a new
// profile.
var VELDAR_STORE = '/store';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = VELDAR_STORE;
  FS.mkdir(VELDAR_STORE);
  try {
    FS.mount(IDBFS, {}, VELDAR_STORE);
  } catch (e) {
    console.error('persistent store unavailable: ' + e);
    return;
  }
  addRunDependency('veldar-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('persistent store unreadable, starting fresh: ' + err);
    removeRunDependency('veldar-store');
  });

  var syncing = false, again = false;
  function persist() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('persistent store not written: ' + err);
      Module['storeWrites'] = (Module['storeWrites'] || 0) + 1;
      if (again) { again = false; persist(); }
    });
  }
  function inStore(path) { return typeof path === 'string' && path.indexOf(VELDAR_STORE + '/') === 0; }
  // Every write ends in a close (the profile's in a rename over the old file).
  var close = FS.close, rename = FS.rename, unlink = FS.unlink;
  FS.close = function (stream) {
    var written = stream && stream.path && inStore(stream.path) && (stream.flags & 3) !== 0;
    var out = close.apply(this, arguments);
    if (written) persist();
    return out;
  };
  FS.rename = function (from, to) {
    var out = rename.apply(this, arguments);
    if (inStore(from) || inStore(to)) persist();
    return out;
  };
  FS.unlink = function (path) {
    var out = unlink.apply(this, arguments);
    if (inStore(path)) persist();
    return out;
  };
  Module['storeSynced'] = function () { return !syncing && !again; };
});
