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
