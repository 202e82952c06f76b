// Runs inside the game's module before it starts: the arguments from the
// address, the page's sound held until the player's first input, and the
// persistent store.

// "index.html?--gallery&--seed=3" starts the game with "--gallery --seed 3".
// An address is anybody's to write and send, so only what the page can read
// whole is passed on: options of an allow-list (automation, benchmarks,
// --seed), each value matching its option's form entirely, no control
// character anywhere (a NUL would cut the argument short on its way into the
// game, leaving a path or a server behind it). Nothing from the address may
// choose where the game's data lives, which server its updates come from, or
// name a file to write: everything else is dropped with a console warning.
// The update server is the folder the page was served from: a static host
// keeps ota/version.json beside index.html. "script=NAME" plays a script
// (JSON Lines, as --script FILE on the desktop) fetched from the page's own
// host.
var VELDAR_STORE = '/store';
var VELDAR_SCRIPT_FILE = '/script.jsonl';
var veldarScriptUrl = null;
var VELDAR_WHOLE = /^[0-9]{1,9}$/;
// Each option the address may give, and the whole form of its value (null:
// a flag without one).
var VELDAR_ADDRESS_OPTIONS = {
  '--seed': /^[0-9]{1,19}$/,
  '--frames': VELDAR_WHOLE,
  '--fixed-dt': /^(0|[1-9][0-9]{0,2})?(\.[0-9]{1,6})?$/,
  '--bench': VELDAR_WHOLE,
  '--bench-warmup': VELDAR_WHOLE,
  '--bench-alloc-trace': null,
  '--no-vsync': null,
  '--gallery': null,
  '--showcase': null,
  '--screen': /^[a-z][a-z0-9_]{0,63}$/
};
// Any C0 control character or DEL, the NUL included.
var VELDAR_CONTROL = /[\u0000-\u001f\u007f]/;
function veldarAddressArguments(search) {
  var args = [];
  var query = search ? search.replace(/^\?/, '') : '';
  query.split('&').forEach(function (part) {
    if (!part) return;
    var text;
    try {
      text = decodeURIComponent(part.replace(/\+/g, ' '));
    } catch (e) {
      console.warn('not taken from the address (not readable): ' + part);
      return;
    }
    if (VELDAR_CONTROL.test(text)) {
      console.warn('not taken from the address (a control character): ' + JSON.stringify(text));
      return;
    }
    if (text.indexOf('script=') === 0) {
      veldarScriptUrl = text.slice(7);
      return;
    }
    var eq = text.indexOf('=');
    var name = eq > 0 ? text.slice(0, eq) : text;
    var value = eq > 0 ? text.slice(eq + 1) : null;
    var form = Object.prototype.hasOwnProperty.call(VELDAR_ADDRESS_OPTIONS, name) ? VELDAR_ADDRESS_OPTIONS[name] : undefined;
    var whole = form === null ? value === null : form !== undefined && value !== null && form.test(value) &&
      value.length > 0;
    if (!whole) {
      console.warn('not taken from the address: ' + text);
      return;
    }
    args.push(name);
    if (value !== null) args.push(value);
  });
  return args;
}
Module['arguments'] = Module['arguments'] || (function () {
  if (typeof location === 'undefined') return [];
  var args = veldarAddressArguments(location.search);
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

// The profile, the stored patch and the settings live under XDG_DATA_HOME
// (XDG_CONFIG_HOME names the same folder), which is an IndexedDB-backed
// folder: read back before the game starts, and written back after every
// file the game writes or renames there. A store
// that cannot be read leaves the folder empty, which the game reads as a new
// profile.
Module['preRun'].push(function () {
  ENV['XDG_DATA_HOME'] = VELDAR_STORE;
  ENV['XDG_CONFIG_HOME'] = VELDAR_STORE;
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
