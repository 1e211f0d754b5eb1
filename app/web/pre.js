// The page's side of the game: the command line from the address, the saved data on the
// browser's persistent storage, the video driver.

// "?bot&level=0" runs as "--bot --level 0": the page takes the same options as the executable.
Module['arguments'] = Module['arguments'] || [];
new URLSearchParams(window.location.search).forEach(function (value, key) {
  Module['arguments'].push('--' + key);
  if (value !== '') Module['arguments'].push(value);
});

// Writes the saved data (SDL's folder for it, /libsdl) to IndexedDB. The store calls this after
// each committed write; writes that come while one is on its way are taken by one more pass.
Module['persistSavedData'] = (function () {
  var busy = false, again = false, failures = 0;
  function run() {
    if (busy) { again = true; return; }
    busy = true;
    Module['savedDataSyncing'] = true;
    FS.syncfs(false, function (err) {
      busy = false;
      // A file can go while a pass reads it (SQLite's journal at close): the next pass has the rest.
      if (err && ++failures <= 3) again = true;
      else if (err) console.error('the saved data could not be written to the browser\'s storage: ' + err);
      if (!err) failures = 0;
      if (again) { again = false; run(); return; }
      Module['savedDataSyncing'] = false;
    });
  }
  return run;
})();

Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['SDL_VIDEODRIVER'] = 'emscripten';
  FS.mkdir('/libsdl');
  FS.mount(IDBFS, {}, '/libsdl');
  // The game starts once the saved data is back from IndexedDB.
  addRunDependency('saved-data');
  FS.syncfs(true, function (err) {
    if (err) console.error('the saved data could not be read from the browser\'s storage: ' + err);
    removeRunDependency('saved-data');
  });
});

// Leaving the page (or hiding it) writes whatever is not written yet.
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden' && Module['calledRun']) Module['persistSavedData']();
});
window.addEventListener('pagehide', function () {
  if (Module['calledRun']) Module['persistSavedData']();
});

// Browsers start sound only from a player's gesture, and the start of a touch is not one (its
// end is): SDL resumes its audio on touchstart, so the end of a tap, a click or a key resumes it
// here, until it runs.
(function () {
  var events = ['touchend', 'pointerup', 'mousedown', 'keydown'];
  function resume() {
    var ctx = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!ctx) return;
    if (ctx.state === 'suspended') ctx.resume();
    if (ctx.state === 'running')
      events.forEach(function (e) { document.removeEventListener(e, resume, true); });
  }
  events.forEach(function (e) { document.addEventListener(e, resume, true); });
})();
