// The page around the game's module: its settings for the module, the browser's back
// gesture as the game's back key, the automation entry (window.ludo) and the service worker
// that keeps the game's files for offline play. Loaded before ludo.js.
'use strict';

(function () {
  var status = document.getElementById('status');
  var canvas = document.getElementById('canvas');
  var setStatus = function (text) { status.textContent = text; };

  // "?seed=7&ads=scripted&fps=60" becomes the desktop's "--seed 7 --ads scripted --fps 60".
  var args = [];
  var options = ['seed', 'ads', 'fps', 'multisampling'];
  new URLSearchParams(location.search).forEach(function (value, key) {
    if (options.indexOf(key) >= 0) args.push('--' + key, value);
  });

  // Recast/Detour's web build, loaded by navigation-loader.js (a module, so it runs after
  // ludo.js has started loading); the game's main waits for it.
  var navigationLoaded = new Promise(function (resolve) { window.ludoNavigationLoaded = resolve; });

  var resolveReady;
  var ready = new Promise(function (resolve) { resolveReady = resolve; });

  window.Module = {
    canvas: canvas,
    arguments: args,
    ludoNavigationLoaded: navigationLoaded,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () {},
    ludoOnFirstFrame: function () {
      setStatus('');
      resolveReady();
    },
    ludoStartFailed: function (why) {
      setStatus('The game cannot start here: ' + why);
    },
    ludoQuit: function () {
      // The game closed itself (the back key on the launcher): the page goes back to where
      // the player came from, or says how to start again.
      setStatus('Closed. Reload the page to play again.');
      window.removeEventListener('popstate', onBack);
      history.go(-2);
    },
    onAbort: function (what) {
      setStatus('The game stopped (' + what + '). Reload the page to play again.');
    },
  };

  // The back gesture leaves a page; here it is the game's back key instead, so one entry of
  // the history is kept in front of the page, given back after each use.
  var onBack = function () {
    if (Module._ludo_back) Module._ludo_back();
    history.pushState({ ludo: true }, '');
  };
  history.pushState({ ludo: true }, '');
  window.addEventListener('popstate', onBack);

  // A finger on the page should not scroll, zoom or open a menu.
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // What the browser keeps of the saves is copied there on every write (the module does it);
  // a page being hidden or left copies once more.
  var flushNow = function () { if (Module.ludoFlush) Module.ludoFlush(); };
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') flushNow();
  });
  window.addEventListener('pagehide', flushNow);

  // Automation: the desktop's script language, one command a line; returns the JSON lines.
  window.ludo = {
    ready: ready,
    run: function (lines) {
      if (Array.isArray(lines)) lines = lines.join('\n');
      return Module.ccall('ludo_run', 'string', ['string'], [String(lines)]);
    },
    // The JSON lines parsed.
    runJson: function (lines) {
      return window.ludo.run(lines).split('\n').filter(Boolean).map(function (l) {
        return JSON.parse(l);
      });
    },
    // Resolves once the saves written so far are in the browser's storage.
    flushed: function () { return Module.ludoFlushed ? Module.ludoFlushed() : Promise.resolve(); },
    // A file of the module's file system (a screenshot, say), as bytes.
    readFile: function (path) { return FS.readFile(path); },
    // Where a canvas point (canvas units, y upward) shows on the page, in CSS pixels.
    canvasToPage: function (x, y) {
      var r = canvas.getBoundingClientRect();
      return [r.left + Module._ludo_canvas_to_page_x(x, y), r.top + Module._ludo_canvas_to_page_y(x, y)];
    },
    firstFrameMs: function () { return Module.ludoFirstFrameMs; },
    heapBytes: function () { return HEAP8.length; },
  };

  if ('serviceWorker' in navigator && (location.protocol === 'https:' || location.protocol === 'http:')) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('sw.js').catch(function (e) {
        console.warn('the game will not be kept for offline play: ' + e);
      });
    });
  }
})();
