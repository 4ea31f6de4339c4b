// The page around the game: reads the address into the runner's arguments, downloads the
// program and its data with a progress bar, and shows every failure as a message on the page.
//
// The address takes the runner's testing flags: ?scene=NAME, ?autoplay, ?runs=N, ?frames=N,
// ?seed=N, ?dt=SECONDS, ?screen=WxH, ?input=URL (a scripted input file), ?trace=1 with any number
// of &watch=PATH (and &stats for each frame's costs), ?msaa=N and ?verbose. The trace and the
// program's output are left in window.tiltway for the browser tests and the benchmark.
(function () {
  'use strict';
  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById('canvas');
  var messageBox = document.getElementById('message');
  var loading = document.getElementById('loading');
  var bar = document.getElementById('progress');
  var statusLine = document.getElementById('status');
  var state = window.tiltway = { output: [], errors: [], frames: 0, frameIntervals: [], exit: null };

  function message(text, fatal) {
    messageBox.textContent = text;
    messageBox.className = fatal ? 'fatal' : '';
    messageBox.hidden = false;
    if (fatal) { loading.style.display = 'none'; state.fatal = text; }
  }
  function clearMessage() { if (!state.fatal) messageBox.hidden = true; }

  // Without WebGL 2 nothing can be drawn: say so rather than show a blank page.
  var probe = document.createElement('canvas').getContext('webgl2');
  if (!probe) {
    message('Tiltway needs WebGL 2, which this browser does not offer (or has turned off). ' +
            'A current Chrome, Firefox, Safari or Edge plays it.', true);
    return;
  }
  var probeLose = probe.getExtension('WEBGL_lose_context');
  if (probeLose) probeLose.loseContext();

  var args = ['--prefs', '/save/prefs.json', '--fps', '0'];
  function flag(name, takes) {
    if (!params.has(name)) return;
    if (!takes) { args.push('--' + name); return; }
    args.push('--' + name, params.get(name));
  }
  flag('scene', true); flag('autoplay'); flag('runs', true); flag('frames', true); flag('seed', true);
  flag('dt', true); flag('screen', true); flag('msaa', true); flag('verbose');
  if (params.get('trace') === '1') {
    args.push('--trace', '/trace.jsonl');
    params.getAll('watch').forEach(function (w) { args.push('--watch', w); });
    if (params.has('stats')) args.push('--trace-stats');
  }
  // A fixed screen size is drawn at exactly that many pixels, whatever the device's pixel ratio.
  if (params.has('screen')) {
    var m = /^(\d+)x(\d+)$/.exec(params.get('screen'));
    if (m) {
      var ratio = window.devicePixelRatio || 1;
      // Half a pixel more: the canvas's size is its CSS size times the ratio, rounded down.
      canvas.style.width = ((Number(m[1]) + 0.5) / ratio) + 'px';
      canvas.style.height = ((Number(m[2]) + 0.5) / ratio) + 'px';
    }
  }

  function fetchWithProgress(url, onBytes) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status + ' ' + response.statusText);
      var total = Number(response.headers.get('Content-Length')) || 0;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var all = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          onBytes(got, total);
          return pump();
        });
      }
      return pump();
    });
  }

  var progress = { wasm: [0, 0], data: [0, 0] };
  function showProgress() {
    var got = progress.wasm[0] + progress.data[0], total = progress.wasm[1] + progress.data[1];
    if (total > 0) bar.style.width = Math.min(100, 100 * got / total).toFixed(1) + '%';
    statusLine.textContent = 'Loading… ' + (got / 1048576).toFixed(1) + (total ? ' / ' + (total / 1048576).toFixed(1) : '') + ' MB';
  }

  var inputFile = params.get('input');
  Promise.all([
    fetchWithProgress('runner.wasm', function (g, t) { progress.wasm = [g, t]; showProgress(); }),
    fetchWithProgress('runner.data', function (g, t) { progress.data = [g, t]; showProgress(); }),
    inputFile ? fetch(inputFile).then(function (r) {
      if (!r.ok) throw new Error('input ' + inputFile + ': ' + r.status + ' ' + r.statusText);
      return r.text();
    }) : Promise.resolve(null)
  ]).then(function (got) {
    start(got[0], got[1], got[2]);
  }, function (e) {
    message('The game could not be downloaded: ' + e.message + '. Check the connection and reload the page.', true);
  });

  function start(wasm, data, input) {
    if (input !== null) args.push('--input', '/input.jsonl');
    statusLine.textContent = 'Starting…';
    var Module = window.Module = {
      arguments: args,
      canvas: canvas,
      wasmBinary: wasm,
      tiltwayPage: { message: function (t) { message(t, false); }, clearMessage: clearMessage },
      // The data arrives whole or the game does not start: a cut or damaged download is said.
      getPreloadedPackage: function (name, size) {
        if (data.byteLength !== size) {
          message('The game\'s data file is damaged (' + data.byteLength + ' bytes where ' + size +
                  ' were expected). Reload the page; if it stays, the site serves a broken copy.', true);
          throw new Error('damaged data file');
        }
        return data;
      },
      preRun: [function () {
        if (input !== null) Module.FS.writeFile('/input.jsonl', input);
      }],
      print: function (text) { state.output.push(text); console.log(text); },
      printErr: function (text) {
        state.errors.push(text);
        if (state.errors.length > 200) state.errors.shift();
        console.warn(text);
      },
      setStatus: function () {},
      tiltwayFrame: function (n) {
        var now = performance.now();
        if (state.lastFrameAt !== undefined && state.frameIntervals.length < 100000) state.frameIntervals.push(now - state.lastFrameAt);
        state.lastFrameAt = now;
        state.frames = n;
        if (n === 1) {
          state.firstFrameMs = performance.now();
          loading.style.display = 'none';
          if (document.fullscreenEnabled) document.getElementById('fullscreen').hidden = false;
        }
      },
      onExit: function (code) {
        state.exit = code;
        if (code !== 0) {
          var last = state.errors.filter(function (l) { return /\S/.test(l); }).slice(-3).join('\n');
          message('The game stopped (' + code + '):\n' + (last || 'no reason given'), true);
        }
      },
      onAbort: function (what) {
        state.exit = 'abort';
        message('The game stopped on a fault: ' + what + '. Reload the page to start again; saved progress is kept.', true);
      }
    };
    state.Module = Module;
    state.readTrace = function () {
      try { return Module.FS.readFile('/trace.jsonl', { encoding: 'utf8' }); } catch (e) { return null; }
    };
    var script = document.createElement('script');
    script.src = 'runner.js';
    script.onerror = function () { message('The game could not be downloaded: runner.js is missing. Reload the page.', true); };
    document.body.appendChild(script);
  }

  // A lost graphics context is given back by the browser; the game draws on once it is.
  canvas.addEventListener('webglcontextlost', function (e) {
    e.preventDefault();
    state.contextLost = (state.contextLost || 0) + 1;
    message('The graphics were lost; getting them back…', false);
  });
  canvas.addEventListener('webglcontextrestored', function () {
    state.contextRestored = (state.contextRestored || 0) + 1;
    clearMessage();
  });

  // The page never scrolls, zooms or shows a menu under the fingers while playing.
  ['touchstart', 'touchmove', 'touchend', 'gesturestart'].forEach(function (t) {
    document.addEventListener(t, function (e) { if (e.target === canvas || e.touches && e.touches.length > 1) e.preventDefault(); },
                              { passive: false });
  });
  document.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  document.getElementById('fullscreen').addEventListener('click', function () {
    var el = document.documentElement;
    var go = el.requestFullscreen ? el.requestFullscreen() : null;
    if (go && go.then) go.then(function () {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    }).catch(function () {});
    canvas.focus();
  });

  if ('serviceWorker' in navigator && location.protocol !== 'file:' && !params.has('nosw')) {
    navigator.serviceWorker.register('sw.js').catch(function () {});
  }
})();
