// Runs in the page before the game: the data folder lives in IndexedDB. It is read in before
// main, and written out whenever the game has committed a save (see SaveSync.cpp), one copy at a
// time, plus once more when the page is hidden or closed.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.RIMEWAY_DATA_DIR = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('data-folder');
  FS.syncfs(true, function (error) {
    if (error) console.error('rimeway: the saved games could not be read: ' + error);
    removeRunDependency('data-folder');
  });
});

(function () {
  var copying = false;
  var again = false;
  Module.saveDataFolder = function () {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (error) {
      copying = false;
      if (error) console.error('rimeway: the game could not be saved: ' + error);
      if (again) {
        again = false;
        Module.saveDataFolder();
      }
    });
  };
  if (typeof window !== 'undefined') {
    window.addEventListener('pagehide', function () { Module.saveDataFolder(); });
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') Module.saveDataFolder();
    });
  }
})();

// Sound starts with the first tap. A browser lets an AudioContext play only after a gesture, and
// on a phone that is the end of a touch, which the sound library does not listen for: every
// context made is kept here and resumed on any tap, key or click.
(function () {
  if (typeof window === 'undefined') return;
  var Real = window.AudioContext || window.webkitAudioContext;
  if (!Real) return;
  var made = [];
  function Tracked(options) {
    var context = options === undefined ? new Real() : new Real(options);
    made.push(context);
    return context;
  }
  Tracked.prototype = Real.prototype;
  window.AudioContext = Tracked;
  function resume() {
    made.forEach(function (context) {
      if (context.state === 'suspended') context.resume();
    });
  }
  ['touchend', 'pointerup', 'mousedown', 'keydown'].forEach(function (name) {
    document.addEventListener(name, resume, { capture: true, passive: true });
  });
  Module.soundStates = function () {
    return made.map(function (context) { return context.state; });
  };
})();
