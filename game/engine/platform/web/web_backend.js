// The browser's side of the platform, run before the program starts: the saved progress in the
// browser's storage, the device's motion, the tab's visibility, and sound that starts with the
// first touch or click.
//
// The saved progress lives in /save, a folder the browser's IndexedDB keeps. The engine replaces
// its file whole with a rename; each rename into /save sends the folder to the store in one
// transaction, so the store holds the old contents or the new, never a mix.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var page = Module['tiltwayPage'] || {};
  var say = page.message || function (text) { console.warn(text); };
  FS.mkdir('/save');
  var persistent = typeof indexedDB !== 'undefined';
  if (persistent) {
    try {
      FS.mount(IDBFS, {}, '/save');
    } catch (e) {
      persistent = false;
    }
  }
  if (!persistent) {
    say('This browser keeps no saved progress here (no storage): the game plays, but forgets it when the page closes.');
    return;
  }
  var syncing = false, again = false, failed = false;
  function push() {
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        if (!failed) say('Progress could not be saved in this browser (' + (err.message || err) + '): it is kept until the page closes, and saved with the next change that goes through.');
        failed = true;
      } else {
        if (failed && page.clearMessage) page.clearMessage();
        failed = false;
      }
      Module['tiltwaySaved'] = (Module['tiltwaySaved'] || 0) + (err ? 0 : 1);
      if (again) { again = false; push(); }
    });
  }
  Module['tiltwaySyncSave'] = push;
  var rename = FS.rename;
  var watching = true;
  FS.rename = function (from, to) {
    rename(from, to);
    if (watching && String(to).indexOf('/save/') === 0) push();
  };
  addRunDependency('tiltway-save');
  FS.syncfs(true, function (err) {
    if (err) {
      // The store is left as it was: set aside, never written over. The game starts fresh in
      // a store of its own.
      say('The progress saved in this browser cannot be read (' + (err.message || err) + '): the game starts fresh.');
      Module['tiltwayStoreUnreadable'] = true;
      watching = false;
    }
    removeRunDependency('tiltway-save');
  });
});

Module['preRun'].push(function () {
  function motion(e) {
    var a = e.accelerationIncludingGravity;
    if (!a || a.x === null || a.y === null || a.z === null) return;
    var angle = (screen.orientation && typeof screen.orientation.angle === 'number') ? screen.orientation.angle
              : (typeof window.orientation === 'number' ? window.orientation : 0);
    if (Module['_tiltway_web_motion']) Module['_tiltway_web_motion'](a.x, a.y, a.z, angle);
  }
  window.addEventListener('devicemotion', motion);
  document.addEventListener('visibilitychange', function () {
    if (Module['_tiltway_web_pause']) Module['_tiltway_web_pause'](document.hidden ? 1 : 0);
  });
  // Browsers start sound, and some the motion sensor, only from a person's touch or click.
  function firstTouch() {
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().catch(function () {});
    }
    var sdl = Module['SDL2'];
    if (sdl && sdl.audioContext && sdl.audioContext.state !== 'running') sdl.audioContext.resume();
    if (sdl && sdl.audioContext && sdl.audioContext.state === 'running') {
      ['touchend', 'mousedown', 'keydown'].forEach(function (t) { window.removeEventListener(t, firstTouch, true); });
    }
  }
  ['touchend', 'mousedown', 'keydown'].forEach(function (t) { window.addEventListener(t, firstTouch, true); });
});

// The program's frame loop gives the browser its turn every frame, so main returns to the page
// long before the program ends: its real end (and exit status) comes when the loop is done.
Module['postRun'] = Module['postRun'] || [];
Module['postRun'].push(function () {
  if (Asyncify.currData) {
    Asyncify.whenDone().then(function (code) { exit(code); }, function (e) { abort(String(e)); });
  }
});
