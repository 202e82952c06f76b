// Runs inside the game's module before it starts: the arguments from the
// address, the page's sound held until the player's first input, and the
// persistent store.

// "index.html?--gallery&--seed=3" starts the game with "--gallery --seed 3".
// An address is anybody's to write and send, so it may not choose where the
// game's data lives or which server its updates come from, nor name a path
// in the persistent store (a screenshot there would overwrite the profile):
// those arguments are dropped. The update server is the folder the page was
// served from: a static host keeps ota/version.json beside index.html.
// "script=NAME" plays a script (JSON Lines, as --script FILE on the desktop)
// fetched from the page's own host.
var VELDAR_STORE = '/store';
var VELDAR_SCRIPT_FILE = '/script.jsonl';
var veldarScriptUrl = null;
Module['arguments'] = Module['arguments'] || (function () {
  var args = [];
  if (typeof location === 'undefined') return args;
  var refused = ['--update-server', '--update-ca', '--data-dir'];
  var skipNext = false;
  // Paths are taken as the file system will: relative to "/", with "." and "..".
  function namesStore(v) {
    if (v === null) return false;
    var parts = [];
    v.split('/').forEach(function (p) {
      if (p === '..') parts.pop();
      else if (p !== '' && p !== '.') parts.push(p);
    });
    return parts[0] === VELDAR_STORE.slice(1);
  }
  var query = location.search ? location.search.slice(1) : '';
  query.split('&').forEach(function (part) {
    if (!part) return;
    var text = decodeURIComponent(part.replace(/\+/g, ' '));
    if (skipNext) { skipNext = false; return; }
    var eq = text.indexOf('=');
    var name = text.startsWith('--') && eq > 0 ? text.slice(0, eq) : text;
    var value = text.startsWith('--') && eq > 0 ? text.slice(eq + 1) : null;
    if (name.startsWith('script=')) {
      veldarScriptUrl = name.slice(7);
      return;
    }
    if (refused.indexOf(name) >= 0 || namesStore(name) || namesStore(value)) {
      console.warn('not taken from the address: ' + text);
      if (value === null && refused.indexOf(name) >= 0) skipNext = true;
      return;
    }
    args.push(name);
    if (value !== null) args.push(value);
  });
  if (veldarScriptUrl !== null) args.push('--script', VELDAR_SCRIPT_FILE);
  var folder = location.pathname.slice(0, location.pathname.lastIndexOf('/'));
  if (location.protocol === 'https:' || location.protocol === 'http:') args.push('--update-server', location.origin + folder);
  return args;
})();

// The game's sound starts on the player's first touch, click or key, in every
// browser: an audio context made before that is suspended at once and resumed
// by the first input. (Browsers that enforce this themselves do the same; the
// rest would otherwise start the music in a tab nobody has touched yet.)
(function () {
  if (typeof window === 'undefined') return;
  var Native = window.AudioContext || window.webkitAudioContext;
  if (!Native) return;
  var waiting = [];
  var touched = false;
  function Held(options) {
    var ctx = options === undefined ? new Native() : new Native(options);
    if (!touched) {
      ctx.suspend();
      waiting.push(ctx);
    }
    return ctx;
  }
  Held.prototype = Native.prototype;
  window.AudioContext = Held;
  if (window.webkitAudioContext) window.webkitAudioContext = Held;
  var inputs = ['touchstart', 'pointerdown', 'mousedown', 'keydown'];
  function first() {
    touched = true;
    inputs.forEach(function (type) { document.removeEventListener(type, first, true); });
    waiting.forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
    waiting = [];
  }
  inputs.forEach(function (type) { document.addEventListener(type, first, true); });
})();

Module['preRun'] = Module['preRun'] || [];

// The script named in the address, from the page's own host only.
Module['preRun'].push(function () {
  if (veldarScriptUrl === null) return;
  var url;
  try {
    url = new URL(veldarScriptUrl, location.href);
  } catch (e) {
    url = null;
  }
  if (!url || url.origin !== location.origin) {
    console.error('script not taken: ' + veldarScriptUrl + ' is not on this host');
    return;
  }
  addRunDependency('veldar-script');
  fetch(url.href, { cache: 'no-store' }).then(function (response) {
    if (!response.ok) throw new Error('HTTP ' + response.status);
    return response.text();
  }).then(function (text) {
    FS.writeFile(VELDAR_SCRIPT_FILE, text);
  }).catch(function (e) {
    console.error('script not loaded: ' + url.href + ': ' + e);
  }).then(function () {
    removeRunDependency('veldar-script');
  });
});

// The profile, the stored patch and the settings live under XDG_DATA_HOME,
// which is an IndexedDB-backed folder: read back before the game starts, and
// written back after every file the game writes or renames there. A store
// that cannot be read leaves the folder empty, which the game reads as a new
// profile.
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = VELDAR_STORE;
  FS.mkdir(VELDAR_STORE);
  try {
    FS.mount(IDBFS, {}, VELDAR_STORE);
  } catch (e) {
    console.error('persistent store unavailable: ' + e);
    return;
  }
  // Reading the store back writes its files into the folder; those writes
  // are not the game's and must not start a sync, which would find the
  // folder half filled and remove the rest from the database.
  var loaded = false;
  addRunDependency('veldar-store');
  FS.syncfs(true, function (err) {
    if (err) console.error('persistent store unreadable, starting fresh: ' + err);
    loaded = true;
    removeRunDependency('veldar-store');
  });

  // A sync copies what the folder holds when it starts, but reads each file
  // only after the database has answered; a file renamed or removed in
  // between (the profile's temporary file, a finished download) fails that
  // sync, so it is run again. Writes are taken at the end of the current
  // task, once the game's frame has finished its renames, and one sync at a
  // time: IndexedDB runs their transactions in order, so the last to finish
  // holds the latest files.
  var syncing = false, again = false, queued = false, failures = 0;
  var MAX_RETRIES = 5;
  function sync() {
    queued = false;
    if (syncing) { again = true; return; }
    syncing = true;
    again = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        if (++failures <= MAX_RETRIES) {
          again = true;
        } else {
          console.error('persistent store not written: ' + err);
          failures = 0;
        }
      } else {
        failures = 0;
        Module['storeWrites'] = (Module['storeWrites'] || 0) + 1;
        if (Module['onStoreWritten']) Module['onStoreWritten']();
      }
      if (again) persist();
    });
  }
  function persist() {
    if (!loaded || queued) return;
    queued = true;
    setTimeout(sync, failures ? 20 * failures : 0);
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
  Module['storeSynced'] = function () { return !syncing && !again && !queued; };
});
