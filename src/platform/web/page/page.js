// Starts the game's engine in the page and, with "?test" in the address, the test hook:
// window.zorvikTest.pass() runs one pass of the main loop and answers its state line.
(function () {
  'use strict';
  var script = document.currentScript;
  var wasm = script.dataset.wasm;
  var status = document.getElementById('zorvik-status');
  var testing = /[?&#]test\b/.test(location.search + location.hash);

  var module = {
    locateFile: function (path) { return path.endsWith('.wasm') ? wasm : path; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) {
      status.textContent = 'Zorvik stopped: ' + what;
      status.hidden = false;
    },
  };
  if (testing) {
    var next = null, lineWaiter = null, started = null;
    var ready = new Promise(function (r) { started = r; });
    module.zorvikStep = function (go) {
      next = go;
      if (started) { started(); started = null; }
    };
    module.zorvikLine = function (line) {
      var w = lineWaiter;
      lineWaiter = null;
      if (w) w(line);
    };
    window.zorvikTest = {
      ready: ready,
      pass: function () {
        return new Promise(function (resolve) {
          lineWaiter = resolve;
          var go = next;
          next = null;
          go();
        });
      },
      // `count` passes without a round trip to the driver; answers the last state line.
      run: async function (count) {
        var line = '';
        for (var i = 0; i < count; i++) line = await window.zorvikTest.pass();
        return line;
      },
    };
  }
  window.zorvikFirstFrame = null;
  Zorvik(module).then(function (m) {
    window.zorvikModule = m;
    status.hidden = true;
    document.getElementById('zorvik').classList.remove('zw-loading');
  }, function (e) {
    status.textContent = 'Zorvik could not start in this browser: ' + e;
  });
  window.zorvikModulePending = module;
})();
