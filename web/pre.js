// Runs inside the module before main: the data folder is the page's IndexedDB, read in full
// before the game opens its stores; every write is copied back by Module.ludoFlush.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('ludo-saves');
  FS.syncfs(true, function (err) {
    if (err) console.warn('the saved games could not be read from the browser\'s storage: ' + err);
    removeRunDependency('ludo-saves');
  });
  // The characters' walks come from Recast/Detour's own web build, a module of its own.
  addRunDependency('ludo-navigation');
  Module.ludoNavigationLoaded.then(function (library) {
    Module.ludoRecast = library;
    removeRunDependency('ludo-navigation');
  });
});

(function () {
  // One copy at a time; a request during a copy makes one more copy after it, so that the
  // newest write is always in the last copy.
  var busy = false;
  var again = false;
  var waiters = [];
  Module.ludoFlushCount = 0;
  Module.ludoFlush = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    var started = performance.now();
    FS.syncfs(false, function (err) {
      busy = false;
      Module.ludoFlushCount++;
      Module.ludoLastFlushMs = performance.now() - started;
      if (err) console.warn('the saved games could not be written to the browser\'s storage: ' + err);
      if (again) {
        again = false;
        Module.ludoFlush();
        return;
      }
      var w = waiters;
      waiters = [];
      w.forEach(function (f) { f(); });
    });
  };
  Module.ludoFlushed = function () {
    return new Promise(function (resolve) {
      if (!busy) resolve();
      else waiters.push(resolve);
    });
  };
})();
