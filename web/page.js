// Runs inside the game's module before it starts: the arguments from the
// address, the page's sound held until the player's first input, and the
// persistent store.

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
      }
      if (again) persist();
    });
  }
  function persist() {
    if (queued) return;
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
