// Runs inside the page's program before the game starts (linked with --pre-js): the data folder is
// mounted on IndexedDB and filled from it first, and the page hears of what the player should know.
// The page (index.html) may set Module.shelfsortMessage(text) to show a line to the player.
(function () {
  var folder = '/data';
  var tell = function (text) {
    if (Module['shelfsortMessage']) Module['shelfsortMessage'](text);
    else console.warn(text);
  };
  // 'lasting' once the folder came from IndexedDB; 'memory' when the browser refused storage.
  Module['shelfsortStorage'] = 'pending';
  Module['shelfsortSyncs'] = 0;  // syncs the game asked for (the batch of a win is one); a sync asked
  // for while one runs follows it, once for all asked meanwhile
  var syncing = false, again = false;
  Module['shelfsortSyncIdle'] = function () { return !syncing && !again; };
  var run = function () {
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) {
        console.warn('Saving to the browser\'s storage failed: ' + err);
        tell('Progress can\'t be saved on this device right now.');
      }
      if (again) { again = false; run(); }
    });
  };
  Module['shelfsortSync'] = function () {
    if (Module['shelfsortStorage'] !== 'lasting') return;
    Module['shelfsortSyncs']++;
    if (syncing) again = true;
    else run();
  };
  Module['preRun'] = Module['preRun'] || [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(function () {
    FS.mkdir(folder);
    var settled = false;
    var done = function (state, why) {
      if (settled) return;
      settled = true;
      Module['shelfsortStorage'] = state;
      if (state !== 'lasting') console.warn('The browser keeps no storage for this page (' + why + '): the game plays on in memory');
      removeRunDependency('shelfsort-data');
    };
    addRunDependency('shelfsort-data');
    // A browser that never answers (storage blocked by another tab) does not hold the game up.
    setTimeout(function () { done('memory', 'IndexedDB did not answer'); }, 5000);
    try {
      if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, folder);
      FS.syncfs(true, function (err) { done(err ? 'memory' : 'lasting', err); });
    } catch (e) {
      done('memory', e && e.message ? e.message : e);
    }
  });
})();
