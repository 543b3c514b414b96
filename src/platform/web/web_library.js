// The browser side of the web backend: the page's elements (picture, menu bar, buttons,
// dialogs, touch controls), keys and game controllers, sound output, storage, fetch and
// downloads. The C++ side calls these by name; they call back into it only through the
// exported zorvik_web_* functions.

var LibraryZorvikWeb = {
  $ZW__postset: 'ZW.init();',
  $ZW: {
    root: null, menuBar: null, client: null, canvas: null, ctx: null, banner: null, note: null,
    dialogs: null, touch: null,
    events: [],          // [type, command, button] waiting for pollEvent
    buttons: {},         // handle -> element
    shortcuts: [],       // [key, ctrl, command]
    clientW: 400, clientH: 300, zoom: 1, menuText: '',
    hidden: false, blurred: false,
    frameWaiter: null,   // resolves the main loop's wait for the next frame
    audio: null, audioStarted: false, mixPtr: 0, mixFrames: 0, audioPaused: false,
    pads: {},            // gamepad index -> previous button states
    dialogStack: [],     // open dialogs, innermost last
    image: null,
    // Window event types, in the order of platform::WindowEvent::Type.
    T: { Close: 0, Activated: 1, Deactivated: 2, Minimised: 3, Restored: 4, MaximiseToggle: 5,
         MenuCommand: 6, ButtonClick: 7 },

    // 8-bit text as the program keeps it, to and from the page's strings.
    latin1: function (ptr, len) {
      var s = '';
      for (var i = 0; i < len; i++) s += String.fromCharCode(HEAPU8[ptr + i]);
      return s;
    },
    toLatin1: function (s) {
      var out = new Uint8Array(s.length);
      for (var i = 0; i < s.length; i++) {
        var c = s.charCodeAt(i);
        out[i] = c < 256 ? c : 63;  // '?'
      }
      return out;
    },
    // A fresh C buffer with the bytes and a zero after them; the C++ side frees it.
    bytesToHeap: function (bytes, lenPtr) {
      var p = _malloc(bytes.length + 1);
      HEAPU8.set(bytes, p);
      HEAPU8[p + bytes.length] = 0;
      if (lenPtr) HEAPU32[lenPtr >> 2] = bytes.length;
      return p;
    },

    init: function () {
      if (typeof document === 'undefined') return;
      ZW.root = document.getElementById('zorvik') || document.body;
      document.addEventListener('keydown', function (e) { ZW.key(e, true); }, true);
      document.addEventListener('keyup', function (e) { ZW.key(e, false); }, true);
      document.addEventListener('pointerdown', function () { ZW.startAudio(); }, true);
      document.addEventListener('visibilitychange', function () {
        var hidden = document.hidden;
        if (hidden === ZW.hidden) return;
        ZW.hidden = hidden;
        // As a minimised window: the minimise before the focus loss, the restore before the
        // focus comes back.
        if (hidden) ZW.events.push([ZW.T.Minimised, 0, 0], [ZW.T.Deactivated, 0, 0]);
        else ZW.events.push([ZW.T.Restored, 0, 0], [ZW.T.Activated, 0, 0]);
        ZW.wake();
      });
      window.addEventListener('blur', function () {
        if (ZW.blurred) return;
        ZW.blurred = true;
        ZW.events.push([ZW.T.Deactivated, 0, 0]);
        _zorvik_web_release_all();
      });
      window.addEventListener('focus', function () {
        if (!ZW.blurred) return;
        ZW.blurred = false;
        ZW.events.push([ZW.T.Activated, 0, 0]);
      });
      window.addEventListener('resize', function () { ZW.layout(); });
      window.addEventListener('gamepaddisconnected', function (e) {
        delete ZW.pads[e.gamepad.index];
        _zorvik_web_pad_release();
      });
    },

    // The virtual key of a key event (the values keyboard.h names); 0 for the others.
    virtualKey: function (e) {
      var c = e.code || '';
      if (/^Key[A-Z]$/.test(c)) return c.charCodeAt(3);
      if (/^Digit[0-9]$/.test(c)) return c.charCodeAt(5);
      var f = /^F([0-9]+)$/.exec(c);
      if (f && +f[1] >= 1 && +f[1] <= 12) return 0x6F + +f[1];
      switch (c) {
        case 'Enter': case 'NumpadEnter': return 0x0D;
        case 'Space': return 0x20;
        case 'ArrowLeft': return 0x25;
        case 'ArrowUp': return 0x26;
        case 'ArrowRight': return 0x27;
        case 'ArrowDown': return 0x28;
        case 'Backspace': return 0x08;
        case 'Tab': return 0x09;
        case 'Escape': return 0x1B;
        case 'Pause': return 0x13;
        case 'Equal': return 0xBB;
        case 'Minus': return 0xBD;
        case 'NumpadAdd': return 0x6B;
        case 'NumpadSubtract': return 0x6D;
        case 'Numpad0': return 0x60;
        case 'ShiftLeft': case 'ShiftRight': return 0x10;
        case 'ControlLeft': case 'ControlRight': return 0x11;
        case 'AltLeft': case 'AltRight': return 0x12;
      }
      return 0;
    },

    key: function (e, down) {
      if (down) ZW.startAudio();
      var vk = ZW.virtualKey(e);
      if (!vk) return;
      var inDialog = ZW.dialogStack.length > 0;
      if (down && !e.repeat && !inDialog) {
        if (vk === 0x7A || (vk === 0x0D && e.altKey)) {  // F11, Alt+Enter
          ZW.events.push([ZW.T.MaximiseToggle, 0, 0]);
          e.preventDefault();
        }
        for (var i = 0; i < ZW.shortcuts.length; i++) {
          var s = ZW.shortcuts[i];
          if (s[0] === vk && s[1] === e.ctrlKey) {
            ZW.events.push([ZW.T.MenuCommand, s[2], 0]);
            e.preventDefault();
          }
        }
      }
      // Alt+Enter is the full-screen switch, not a Return for the game.
      if (!(vk === 0x0D && e.altKey && down))
        _zorvik_web_key(vk, down ? 1 : 0, e.repeat ? 1 : 0);
      if (inDialog) {
        if (down) ZW.dialogKey(e, vk);
        return;
      }
      // The game's keys must not scroll the page or work the browser's own shortcuts.
      if ((vk >= 0x25 && vk <= 0x28) || vk === 0x20 || vk === 0x0D || vk === 0x7B ||
          vk === 0x70 || vk === 0x7A)
        e.preventDefault();
    },

    // Game controllers are read once a frame; their changes reach the keyboard as events.
    pollPads: function () {
      if (!navigator.getGamepads) return;
      var pads = navigator.getGamepads();
      // Standard mapping: the buttons' indices, as pad buttons of controls.h.
      var map = { 0: 1, 1: 2, 2: 3, 3: 4, 8: 5, 9: 6, 4: 7, 5: 8, 12: 9, 13: 10, 14: 11, 15: 12 };
      for (var i = 0; i < pads.length; i++) {
        var p = pads[i];
        if (!p || !p.connected) continue;
        var prev = ZW.pads[p.index] || (ZW.pads[p.index] = { buttons: [], x: 0, y: 0 });
        for (var b in map) {
          var down = p.buttons[b] ? p.buttons[b].pressed : false;
          if (down !== !!prev.buttons[b]) {
            prev.buttons[b] = down;
            ZW.startAudio();
            _zorvik_web_pad(map[b], down ? 1 : 0);
          }
        }
        // The left stick with a dead zone and some hysteresis.
        var axis = function (v, was) {
          if (v <= -0.49) return -1;
          if (v >= 0.49) return 1;
          if (v > -0.37 && v < 0.37) return 0;
          return was;
        };
        var x = axis(p.axes[0] || 0, prev.x), y = axis(p.axes[1] || 0, prev.y);
        if (x !== prev.x) {
          prev.x = x;
          _zorvik_web_pad(15, x < 0 ? 1 : 0);  // StickLeft
          _zorvik_web_pad(16, x > 0 ? 1 : 0);  // StickRight
        }
        if (y !== prev.y) {
          prev.y = y;
          _zorvik_web_pad(13, y < 0 ? 1 : 0);  // StickUp
          _zorvik_web_pad(14, y > 0 ? 1 : 0);  // StickDown
        }
      }
    },

    el: function (tag, cls, parent) {
      var e = document.createElement(tag);
      if (cls) e.className = cls;
      if (parent) parent.appendChild(e);
      return e;
    },

    // The largest whole zoom at which the picture, its menu bar and the touch controls fit.
    layout: function () {
      if (!ZW.client) return;
      var touch = ZW.touch && getComputedStyle(ZW.touch).display !== 'none';
      var menuH = ZW.menuBar.offsetHeight || 0;
      var availW = window.innerWidth, availH = window.innerHeight - menuH - 4;
      if (touch) {
        if (window.innerWidth > window.innerHeight) availW -= ZW.touch.offsetWidth;
        else availH -= ZW.touch.offsetHeight;
      }
      var z = Math.max(1, Math.floor(Math.min(availW / ZW.clientW, availH / ZW.clientH)));
      // A screen smaller than the picture: scaled down to fit, still without blur at 1.
      var fit = Math.min(availW / ZW.clientW, availH / ZW.clientH);
      ZW.zoom = fit < 1 ? fit : z;
      ZW.root.style.setProperty('--z', String(ZW.zoom));
      ZW.client.style.width = ZW.clientW * ZW.zoom + 'px';
      ZW.client.style.height = ZW.clientH * ZW.zoom + 'px';
    },

    place: function (e, x, y, w, h) {
      e.style.left = 'calc(var(--z) * ' + x + 'px)';
      e.style.top = 'calc(var(--z) * ' + y + 'px)';
      e.style.width = 'calc(var(--z) * ' + w + 'px)';
      e.style.height = 'calc(var(--z) * ' + h + 'px)';
    },

    // The menu bar from its text form: one item a line, "depth<TAB>id<TAB>flags<TAB>text",
    // flags c (checked), g (grayed), p (popup).
    buildMenu: function (text) {
      var bar = ZW.menuBar;
      bar.textContent = '';
      var stack = [bar];
      var lines = text.split('\n');
      for (var i = 0; i < lines.length; i++) {
        if (!lines[i]) continue;
        var f = lines[i].split('\t');
        var depth = +f[0], id = +f[1], flags = f[2], label = f.slice(3).join('\t');
        stack.length = depth + 1;
        var parent = stack[depth];
        var shown = label.replace(/&(.)/g, '$1').split('\t')[0];
        if (flags.indexOf('p') >= 0) {
          var wrap = ZW.el('div', depth === 0 ? 'zw-menu-top' : 'zw-menu-sub', parent);
          var head = ZW.el('button', 'zw-menu-head', wrap);
          head.type = 'button';
          head.textContent = shown;
          var list = ZW.el('div', 'zw-menu-list', wrap);
          head.addEventListener('click', function (ev) {
            var w = ev.currentTarget.parentNode;
            var open = w.classList.contains('open');
            ZW.closeMenus();
            if (!open) w.classList.add('open');
            ev.stopPropagation();
          });
          stack[depth + 1] = list;
        } else if (label === '-' || label === '') {
          ZW.el('hr', 'zw-menu-sep', parent);
        } else {
          var item = ZW.el('button', 'zw-menu-item', parent);
          item.type = 'button';
          item.textContent = shown;
          if (flags.indexOf('c') >= 0) item.classList.add('checked');
          item.disabled = flags.indexOf('g') >= 0;
          item.dataset.command = String(id);
          item.addEventListener('click', function (ev) {
            ZW.closeMenus();
            ZW.events.push([ZW.T.MenuCommand, +ev.currentTarget.dataset.command, 0]);
            ev.stopPropagation();
          });
        }
      }
    },
    closeMenus: function () {
      var open = ZW.menuBar.querySelectorAll('.open');
      for (var i = 0; i < open.length; i++) open[i].classList.remove('open');
    },

    // The four moves and Space as buttons that press the keys themselves.
    buildTouch: function () {
      var t = ZW.touch = ZW.el('div', 'zw-touch', ZW.root);
      var keys = [['up', 0x26, '\u25B2'], ['left', 0x25, '\u25C0'], ['right', 0x27, '\u25B6'],
                  ['down', 0x28, '\u25BC'], ['space', 0x20, 'Space']];
      keys.forEach(function (k) {
        var b = ZW.el('button', 'zw-touch-' + k[0], t);
        b.type = 'button';
        b.textContent = k[2];
        b.setAttribute('aria-label', k[0]);
        var press = function (down) {
          return function (ev) {
            ev.preventDefault();
            if (down) ZW.startAudio();
            if (down && b.setPointerCapture && ev.pointerId !== undefined)
              b.setPointerCapture(ev.pointerId);
            b.classList.toggle('held', down);
            _zorvik_web_key(k[1], down ? 1 : 0, 0);
          };
        };
        b.addEventListener('pointerdown', press(true));
        b.addEventListener('pointerup', press(false));
        b.addEventListener('pointercancel', press(false));
      });
    },

    // Sound: the page may only start it after a key or a click; until then the mix waits.
    startAudio: function () {
      if (ZW.audioStarted || !ZW.audio) return;
      ZW.audioStarted = true;
      if (!ZW.audioPaused) ZW.audio.resume();
    },

    wake: function () {
      var w = ZW.frameWaiter;
      ZW.frameWaiter = null;
      if (w) w();
    },

    // Dialogs -----------------------------------------------------------------------------
    dialogKey: function (e, vk) {
      var d = ZW.dialogStack[ZW.dialogStack.length - 1];
      if (!d || d.keysToProcedure) return;
      if (vk === 0x1B) {
        e.preventDefault();
        d.commands.push(2);  // Cancel
        ZW.wakeDialog(d);
      } else if (vk === 0x0D) {
        var t = document.activeElement;
        if (t && t.tagName === 'TEXTAREA' && !t.readOnly) return;  // a new line
        e.preventDefault();
        var id = t && t.dataset && t.dataset.button ? +t.dataset.button : (d.defaultId || 1);
        d.commands.push(id);
        ZW.wakeDialog(d);
      }
    },
    wakeDialog: function (d) {
      var w = d.waiter;
      d.waiter = null;
      if (w) w();
    },
    dialog: function () { return ZW.dialogStack[ZW.dialogStack.length - 1]; },
    control: function (id) {
      var d = ZW.dialog();
      return d ? d.controls[id] : null;
    },
    setControlText: function (c, text) {
      if (c.kind === 'slider') {
        c.el.value = String(Math.max(0, Math.min(100, parseInt(text, 10) || 0)));
        if (c.label) c.label.textContent = c.el.value + ' %';
      } else if ('value' in c.el && c.el.tagName !== 'BUTTON') {
        c.el.value = text;
      } else {
        c.el.textContent = text.replace(/&(.)/g, '$1');
      }
    },
  },

  zw_window_create: function (titlePtr, titleLen, w, h) {
    ZW.clientW = w;
    ZW.clientH = h;
    document.title = ZW.latin1(titlePtr, titleLen);
    var root = ZW.root;
    root.classList.add('zw-root');
    ZW.menuBar = ZW.el('div', 'zw-menubar', root);
    ZW.menuBar.setAttribute('role', 'menubar');
    ZW.client = ZW.el('div', 'zw-client', root);
    ZW.canvas = ZW.el('canvas', 'zw-picture', ZW.client);
    ZW.ctx = ZW.canvas.getContext('2d', { alpha: false });
    ZW.banner = ZW.el('div', 'zw-banner', ZW.client);
    ZW.note = ZW.el('div', 'zw-note', ZW.client);
    ZW.dialogs = ZW.el('div', 'zw-dialogs', root);
    ZW.buildTouch();
    document.addEventListener('click', function () { ZW.closeMenus(); });
    ZW.hidden = document.hidden;
    ZW.layout();
    return 1;
  },

  zw_set_shortcuts: function (ptr, count) {
    ZW.shortcuts = [];
    for (var i = 0; i < count; i++)
      ZW.shortcuts.push([HEAP32[(ptr >> 2) + 3 * i], HEAP32[(ptr >> 2) + 3 * i + 1] !== 0,
                         HEAP32[(ptr >> 2) + 3 * i + 2]]);
  },

  zw_set_menu: function (ptr, len) {
    var text = ZW.latin1(ptr, len);
    if (text === ZW.menuText) return;
    ZW.menuText = text;
    ZW.buildMenu(text);
    ZW.layout();
  },

  zw_poll_event: function (out) {
    if (!ZW.events.length) return 0;
    var e = ZW.events.shift();
    HEAP32[out >> 2] = e[0];
    HEAP32[(out >> 2) + 1] = e[1];
    HEAP32[(out >> 2) + 2] = e[2];
    return 1;
  },

  zw_is_foreground: function () { return !ZW.hidden && !ZW.blurred ? 1 : 0; },

  // The picture, as RGBA bytes; placed at (x, y) of the client area.
  zw_present: function (ptr, w, h, x, y) {
    var c = ZW.canvas;
    if (c.width !== w || c.height !== h) {
      c.width = w;
      c.height = h;
      ZW.image = null;
    }
    ZW.place(c, x, y, w, h);
    if (!ZW.image) ZW.image = ZW.ctx.createImageData(w, h);
    ZW.image.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
    ZW.ctx.putImageData(ZW.image, 0, 0);
    // For the page's tests and figures: pictures drawn, and when the first one was.
    Module.zorvikFrames = (Module.zorvikFrames || 0) + 1;
    if (Module.zorvikFrames === 1) Module.zorvikFirstFrameAt = performance.now();
  },

  zw_button: function (handle, ptr, len, x, y, w, h, multiline) {
    var b = ZW.buttons[handle];
    if (!b) {
      b = ZW.buttons[handle] = ZW.el('button', 'zw-button', ZW.client);
      b.type = 'button';
      b.addEventListener('click', function () {
        ZW.events.push([ZW.T.ButtonClick, 0, handle]);
        b.blur();  // the keys go to the game again
      });
    }
    if (ptr) b.textContent = ZW.latin1(ptr, len).replace(/&(.)/g, '$1');
    b.classList.toggle('multiline', !!multiline);
    if (w > 0) ZW.place(b, x, y, w, h);
  },

  zw_banner: function (ptr, len, which) {
    var e = which ? ZW.note : ZW.banner;
    var t = ZW.latin1(ptr, len);
    e.textContent = t;
    e.style.display = t ? 'block' : 'none';
  },

  zw_fullscreen: function (on) {
    try {
      if (on && !document.fullscreenElement) ZW.root.requestFullscreen().catch(function () {});
      else if (!on && document.fullscreenElement) document.exitFullscreen().catch(function () {});
    } catch (e) { return 0; }
    return 1;
  },

  zw_destroy: function () {
    if (ZW.root) ZW.root.classList.add('zw-closed');
  },

  zw_wait_frame__deps: ['$ZW'],
  zw_wait_frame__sig: 'v',
  zw_wait_frame: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      var done = false;
      var go = function () {
        if (done) return;
        done = true;
        ZW.frameWaiter = null;
        ZW.pollPads();
        wakeUp();
      };
      ZW.frameWaiter = go;
      if (Module.zorvikStep) {
        Module.zorvikStep(go);  // the test hook moves the game on itself
        return;
      }
      requestAnimationFrame(go);
      // A hidden page gets no frames; it still passes now and then, as a minimised window.
      if (document.hidden) setTimeout(go, 200);
    });
  },

  // The last passes' durations, for the page's figures: every pass, and those that ran a
  // tick (Module.zorvikPassTimes, Module.zorvikTickedTimes).
  zw_frame_time: function (ms, ticked) {
    var keep = function (name) {
      var t = Module[name] || (Module[name] = []);
      if (t.length >= 20000) t.splice(0, 10000);
      t.push(ms);
    };
    keep('zorvikPassTimes');
    if (ticked) keep('zorvikTickedTimes');
  },

  zw_test_line: function (ptr, len) {
    if (Module.zorvikLine) Module.zorvikLine(ZW.latin1(ptr, len));
  },

  // Sound ---------------------------------------------------------------------------------
  zw_audio_open: function () {
    var AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return 0;
    // Four times the clips' 11025 Hz: the mix converts them by a whole ratio, and the
    // browser takes it to the device's own rate.
    try {
      ZW.audio = new AC({ latencyHint: 'interactive', sampleRate: 44100 });
    } catch (e) {
      try { ZW.audio = new AC({ latencyHint: 'interactive' }); } catch (e2) { return 0; }
    }
    Module.zorvikAudio = ZW.audio;
    return ZW.audio.sampleRate | 0;
  },

  zw_audio_start: function (frames) {
    var ctx = ZW.audio;
    ZW.mixFrames = frames;
    ZW.mixPtr = _malloc(frames * 8);
    // The mix runs in the page's own thread, like the rest of the program: a processor
    // node asks for each block as the output needs it.
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function (ev) {
      var out = ev.outputBuffer;
      var l = out.getChannelData(0), r = out.getChannelData(1);
      var n = out.length;
      _zorvik_web_mix(ZW.mixPtr, n);
      var f = HEAPF32.subarray(ZW.mixPtr >> 2, (ZW.mixPtr >> 2) + 2 * n);
      for (var i = 0; i < n; i++) {
        l[i] = f[2 * i];
        r[i] = f[2 * i + 1];
      }
      // For the page's tests: blocks played, and the loudest sample of the last second.
      var peak = 0;
      for (var j = 0; j < 2 * n; j++) peak = Math.max(peak, Math.abs(f[j]));
      Module.zorvikSoundBlocks = (Module.zorvikSoundBlocks || 0) + 1;
      Module.zorvikPeak = Math.max(peak, (Module.zorvikPeak || 0) * 0.98);
      if (peak > 0) Module.zorvikSounded = true;
    };
    node.connect(ctx.destination);
    ZW.audioNode = node;
    ctx.suspend();
    if (ZW.audioStarted) ctx.resume();
  },

  zw_audio_pause: function (paused) {
    ZW.audioPaused = !!paused;
    if (!ZW.audio) return;
    if (paused) ZW.audio.suspend();
    else if (ZW.audioStarted) ZW.audio.resume();
  },

  // Storage -------------------------------------------------------------------------------
  // Values are the files' bytes, one character per byte.
  zw_storage_get: function (keyPtr, keyLen, lenPtr, unreadablePtr) {
    var v = null;
    HEAP32[unreadablePtr >> 2] = 0;
    try {
      v = localStorage.getItem(ZW.latin1(keyPtr, keyLen));
    } catch (e) {
      HEAP32[unreadablePtr >> 2] = 1;  // storage turned off for this site
      return 0;
    }
    if (v === null) return 0;
    return ZW.bytesToHeap(ZW.toLatin1(v), lenPtr);
  },
  zw_storage_set: function (keyPtr, keyLen, ptr, len) {
    try {
      localStorage.setItem(ZW.latin1(keyPtr, keyLen), ZW.latin1(ptr, len));
    } catch (e) {
      return 0;
    }
    return 1;
  },
  zw_storage_remove: function (keyPtr, keyLen) {
    try { localStorage.removeItem(ZW.latin1(keyPtr, keyLen)); } catch (e) { return 0; }
    return 1;
  },
  // The keys that start with the prefix, one a line.
  zw_storage_keys: function (prefixPtr, prefixLen, lenPtr) {
    var prefix = ZW.latin1(prefixPtr, prefixLen), keys = [];
    try {
      for (var i = 0; i < localStorage.length; i++) {
        var k = localStorage.key(i);
        if (k !== null && k.indexOf(prefix) === 0) keys.push(k);
      }
    } catch (e) {}
    return ZW.bytesToHeap(ZW.toLatin1(keys.join('\n')), lenPtr);
  },
  zw_storage_has: function (keyPtr, keyLen) {
    try { return localStorage.getItem(ZW.latin1(keyPtr, keyLen)) !== null ? 1 : 0; } catch (e) { return 0; }
  },

  // The page's own origin ("http://host:port"), where the online layer goes.
  zw_origin: function (lenPtr) {
    return ZW.bytesToHeap(ZW.toLatin1(location.origin), lenPtr);
  },
  zw_query: function (lenPtr) {
    return ZW.bytesToHeap(ZW.toLatin1(location.search + location.hash), lenPtr);
  },

  zw_open_url: function (ptr, len) {
    var w = window.open(ZW.latin1(ptr, len), '_blank', 'noopener');
    // With noopener the browser may answer null even though the tab opened.
    return 1;
  },

  zw_random: function (ptr, len) {
    if (!window.crypto || !crypto.getRandomValues) return 0;
    crypto.getRandomValues(HEAPU8.subarray(ptr, ptr + len));
    return 1;
  },

  // A screenshot as a PNG download named `name`.
  zw_save_png: function (ptr, w, h, namePtr, nameLen) {
    var c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    var x = c.getContext('2d');
    var img = x.createImageData(w, h);
    img.data.set(HEAPU8.subarray(ptr, ptr + w * h * 4));
    x.putImageData(img, 0, 0);
    var name = ZW.latin1(namePtr, nameLen);
    c.toBlob(function (blob) {
      if (!blob) return;
      var a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.appendChild(a);
      a.click();
      a.remove();
      setTimeout(function () { URL.revokeObjectURL(a.href); }, 10000);
    }, 'image/png');
    return 1;
  },

  // HTTP through fetch: the whole exchange, then the status and at most `limit` bytes of
  // the body. Answers the body (a C buffer) or 0 on a transport failure.
  zw_fetch__sig: 'iiiiiiiiii',
  zw_fetch: function (verbPtr, verbLen, urlPtr, urlLen, hdrPtr, hdrLen, bodyPtr, bodyLen, out) {
    return Asyncify.handleSleep(function (wakeUp) {
      var headers = {};
      ZW.latin1(hdrPtr, hdrLen).split('\r\n').forEach(function (line) {
        var i = line.indexOf(':');
        if (i > 0) headers[line.slice(0, i).trim()] = line.slice(i + 1).trim();
      });
      var verb = ZW.latin1(verbPtr, verbLen);
      var init = { method: verb, headers: headers, credentials: 'same-origin', cache: 'no-store',
                   redirect: 'follow' };
      if (verb !== 'GET' && verb !== 'HEAD') init.body = HEAPU8.slice(bodyPtr, bodyPtr + bodyLen);
      var controller = window.AbortController ? new AbortController() : null;
      if (controller) init.signal = controller.signal;
      var timer = setTimeout(function () { if (controller) controller.abort(); }, 30000);
      var limit = HEAP32[(out >> 2) + 2];
      fetch(ZW.latin1(urlPtr, urlLen), init).then(function (r) {
        HEAP32[out >> 2] = r.status;
        return r.arrayBuffer();
      }).then(function (buf) {
        clearTimeout(timer);
        var bytes = new Uint8Array(buf);
        if (bytes.length > limit) bytes = bytes.subarray(0, limit);
        wakeUp(ZW.bytesToHeap(bytes, out + 4));
      }, function () {
        clearTimeout(timer);
        wakeUp(0);
      });
    });
  },

  // Dialogs -------------------------------------------------------------------------------
  // A dialog from its template: begin, one call per control, then show.
  zw_dialog_begin: function (capPtr, capLen, w, h, style) {
    var box = ZW.el('div', 'zw-dialog');
    box.setAttribute('role', 'dialog');
    box.setAttribute('aria-modal', 'true');
    var d = { box: box, controls: {}, commands: [], waiter: null, defaultId: 0,
              keysToProcedure: false, order: [] };
    var cap = ZW.el('div', 'zw-dialog-caption', box);
    var title = ZW.el('span', '', cap);
    title.textContent = ZW.latin1(capPtr, capLen);
    d.title = title;
    if (!(style & 2)) cap.style.display = 'none';  // no caption
    if (style & 4) {  // the close box
      var x = ZW.el('button', 'zw-dialog-close', cap);
      x.type = 'button';
      x.textContent = '\u00D7';
      x.setAttribute('aria-label', 'Close');
      x.tabIndex = -1;
      x.addEventListener('click', function () { d.commands.push(2); ZW.wakeDialog(d); });
    }
    var body = ZW.el('div', 'zw-dialog-body', box);
    // Dialog units: a quarter of a 6-pixel average character across, an eighth of 13 down.
    body.style.width = 'calc(var(--du) * ' + (w * 1.5) + 'px)';
    body.style.height = 'calc(var(--du) * ' + (h * 1.625) + 'px)';
    d.body = body;
    ZW.building = d;
  },

  // kind: 0 push button, 1 default button, 2 edit, 3 static, 4 group box, 5 slider.
  zw_dialog_control: function (id, kind, style, x, y, w, h, textPtr, textLen) {
    var d = ZW.building;
    var text = ZW.latin1(textPtr, textLen);
    var e, c = { id: id, kind: '' };
    var place = function (el) {
      el.style.left = 'calc(var(--du) * ' + (x * 1.5) + 'px)';
      el.style.top = 'calc(var(--du) * ' + (y * 1.625) + 'px)';
      el.style.width = 'calc(var(--du) * ' + (w * 1.5) + 'px)';
      el.style.height = 'calc(var(--du) * ' + (h * 1.625) + 'px)';
    };
    if (kind === 0 || kind === 1) {
      e = ZW.el('button', 'zw-dlg-button' + (kind === 1 ? ' default' : ''), d.body);
      e.type = 'button';
      e.dataset.button = String(id);
      e.addEventListener('click', function () { d.commands.push(id); ZW.wakeDialog(d); });
      if (kind === 1 && !d.defaultId) d.defaultId = id;
      c.kind = 'button';
    } else if (kind === 2) {
      var multi = (style & 2) !== 0;
      e = ZW.el(multi ? 'textarea' : 'input', 'zw-dlg-edit', d.body);
      if (!multi) e.type = (style & 32) ? 'password' : 'text';
      if (style & 32) e.autocomplete = 'current-password';
      e.readOnly = (style & 4) !== 0;
      if (e.readOnly) e.tabIndex = (style & 1) ? 0 : -1;
      if (style & 8) e.classList.add('vscroll');
      if (style & (64 | 128)) e.classList.add('framed');
      e.spellcheck = false;
      c.kind = 'edit';
    } else if (kind === 5) {
      e = ZW.el('span', 'zw-dlg-slider', d.body);
      var input = ZW.el('input', '', e);
      input.type = 'range';
      input.min = '0';
      input.max = '100';
      var label = ZW.el('span', 'zw-dlg-slider-value', e);
      input.addEventListener('input', function () {
        label.textContent = input.value + ' %';
        d.commands.push(id);
        ZW.wakeDialog(d);
      });
      c.kind = 'slider';
      c.label = label;
      place(e);
      c.el = input;
      c.box = e;
      ZW.setControlText(c, text);
      d.controls[id] = c;
      d.order.push(c);
      return;
    } else if (kind === 4) {
      e = ZW.el('fieldset', 'zw-dlg-group', d.body);
      var legend = ZW.el('legend', '', e);
      legend.textContent = text.replace(/&(.)/g, '$1');
      c.kind = 'group';
      place(e);
      c.el = legend;
      d.controls[id] = c;
      return;
    } else {
      e = ZW.el('div', 'zw-dlg-static', d.body);
      c.kind = 'static';
    }
    place(e);
    c.el = e;
    ZW.setControlText(c, text);
    if (id !== 0xFFFF || !d.controls[id]) d.controls[id] = c;
    d.order.push(c);
  },

  zw_dialog_show: function () {
    var d = ZW.building;
    ZW.building = null;
    var prev = ZW.dialog();
    if (prev) prev.box.classList.add('inert');
    ZW.dialogStack.push(d);
    var layer = ZW.el('div', 'zw-dialog-layer', ZW.dialogs);
    layer.appendChild(d.box);
    d.layer = layer;
    ZW.closeMenus();
    ZW.root.classList.add('zw-modal');
  },

  zw_dialog_end: function () {
    var d = ZW.dialogStack.pop();
    if (!d) return;
    d.layer.remove();
    var prev = ZW.dialog();
    if (prev) {
      prev.box.classList.remove('inert');
    } else {
      ZW.root.classList.remove('zw-modal');
      if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
    }
  },

  zw_dialog_caption: function (ptr, len) {
    var d = ZW.dialog();
    if (d) d.title.textContent = ZW.latin1(ptr, len);
  },

  zw_dialog_set_text: function (id, ptr, len) {
    var c = ZW.control(id);
    if (c) ZW.setControlText(c, ZW.latin1(ptr, len));
  },

  zw_dialog_get_text: function (id, lenPtr) {
    var c = ZW.control(id);
    if (!c) return 0;
    var t = c.kind === 'slider' || c.kind === 'edit' ? c.el.value : c.el.textContent;
    return ZW.bytesToHeap(ZW.toLatin1(t), lenPtr);
  },

  zw_dialog_focus: function (id) {
    var c = ZW.control(id);
    if (!c) return;
    c.el.focus();
    if (c.kind === 'edit' && c.el.select && !c.el.readOnly) c.el.select();
  },

  zw_dialog_focus_first: function () {
    var d = ZW.dialog();
    if (!d) return;
    var f = d.box.querySelector('input:not([readonly]), textarea:not([readonly]), button.default, button.zw-dlg-button');
    if (f) f.focus();
  },

  zw_dialog_colours: function (text, band, background) {
    var d = ZW.dialog();
    if (!d) return;
    var css = function (c) {
      return 'rgba(' + ((c >>> 16) & 255) + ',' + ((c >>> 8) & 255) + ',' + (c & 255) + ',' +
             (((c >>> 24) & 255) / 255) + ')';
    };
    for (var k in d.controls) {
      var c = d.controls[k];
      if (c.kind !== 'edit' || !c.el.readOnly) continue;
      c.el.style.color = css(text);
      c.el.style.background = background ? css(background) : 'transparent';
      if (band) c.el.style.textShadow = 'none';
    }
  },

  zw_dialog_keys_to_procedure: function (on) {
    var d = ZW.dialog();
    if (d) d.keysToProcedure = !!on;
  },

  // The next command of the innermost dialog: its id, or 0 when `ms` passed first (-1 to
  // wait without end).
  zw_dialog_wait__sig: 'ii',
  zw_dialog_wait: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      var d = ZW.dialog();
      if (!d) return wakeUp(2);
      var take = function () {
        if (timer) clearTimeout(timer);
        d.waiter = null;
        wakeUp(d.commands.length ? d.commands.shift() : 0);
      };
      var timer = null;
      if (d.commands.length) return take();
      d.waiter = take;
      if (ms >= 0) timer = setTimeout(take, ms);
    });
  },
};

autoAddDeps(LibraryZorvikWeb, '$ZW');
mergeInto(LibraryManager.library, LibraryZorvikWeb);
