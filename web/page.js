// The page around the game: it hands the game the keys and the mouse, shows its pictures in the
// canvas, pauses it, and stores the player's folder in the browser. The game itself is
// trompelino.js and trompelino.wasm, which load after this script.
'use strict';

var Module = (() => {
  const canvas = document.getElementById('display');
  const context = canvas.getContext('2d');
  const pausedSign = document.getElementById('paused');
  const status = document.getElementById('status');
  const fullScreenButton = document.getElementById('fullscreen');
  const encoder = new TextEncoder();

  // What the page shows of the run, for the tests and the benchmark.
  const run = {
    firstFrameMs: null,  // page time of the first picture
    shownUs: [-1, -1],   // the machine times from which and until which the canvas is right
    frames: 0,
    delivered: [],       // [kind (0 key, 1 move, 2 buttons), a, b, machine time in us]
    exitCode: null,
    stored: 0,           // times the player's folder was stored
  };
  window.trompelino = run;

  let ready = false;
  let ended = false;
  let pausedByKey = false;
  let pausedAway = false;
  let picture = null;
  let screenshots = 0;
  let storing = false;
  let storeAgain = false;

  function show(rgba, width, height, fromUs, untilUs) {
    if (canvas.width !== width || canvas.height !== height || picture === null) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
    }
    picture.data.set(rgba);
    context.putImageData(picture, 0, 0);
    if (run.firstFrameMs === null) {
      run.firstFrameMs = performance.now();
      status.hidden = true;
    }
    run.shownUs = [fromUs, untilUs];
    run.frames++;
  }

  function setPaused() {
    const paused = !ended && (pausedByKey || pausedAway);
    pausedSign.hidden = !paused;
    if (ready) Module._web_pause(paused ? 1 : 0);
  }

  function resume() {
    pausedByKey = false;
    pausedAway = false;
    setPaused();
  }

  function isPaused() {
    return pausedByKey || pausedAway;
  }

  function put(pointer, size, text) {
    const bytes = encoder.encode(text).subarray(0, size - 1);
    Module.HEAPU8.set(bytes, pointer);
    Module.HEAPU8[pointer + bytes.length] = 0;
  }

  // The browser keeps its own keys for closing, reloading and leaving the page.
  function belongsToBrowser(event) {
    if (event.ctrlKey && event.code === 'F5') return false;
    if (event.ctrlKey || event.metaKey) return true;
    if (event.altKey && ['ArrowLeft', 'ArrowRight', 'Home', 'F4'].includes(event.code)) return true;
    return ['F5', 'F11', 'F12'].includes(event.code);
  }

  function screenshot() {
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `trompelino-${String(++screenshots).padStart(3, '0')}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    }, 'image/png');
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  }

  window.addEventListener('keydown', (event) => {
    if (ended || belongsToBrowser(event)) return;
    event.preventDefault();
    if (!ready) return;
    if (event.code === 'Pause') {
      if (isPaused()) {
        resume();
      } else {
        pausedByKey = true;
        setPaused();
      }
      return;
    }
    if (event.ctrlKey && event.code === 'F5') {
      if (!event.repeat) screenshot();
      return;
    }
    const alt = event.altKey && !event.getModifierState('AltGraph');
    if (alt && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
      if (!event.repeat) toggleFullScreen();
      return;
    }
    if (isPaused()) {
      resume();
      return;
    }
    put(Module._web_code_buffer(), 32, event.code);
    put(Module._web_typed_buffer(), 8, [...event.key].length === 1 ? event.key : '');
    Module._web_key(alt ? 1 : 0);
  });

  // The click that resumes, its release with it, never reaches the game; nor does a move while
  // the game stands still. The driver's pointer follows the mouse off the picture too, held at
  // the picture's edge as the driver holds it at its range, so a fast move past a side puts the
  // paddle at the wall; nothing is captured. Only buttons pressed on the picture are the game's.
  let resumingClick = false;
  let held = 0;
  function pointer(event, place = false) {
    if (!ready || ended || isPaused()) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * 320) / box.width);
    const y = Math.floor(((event.clientY - box.top) * 200) / box.height);
    Module._web_mouse(x, y, held, place ? 1 : 0);
  }
  window.addEventListener('pointermove', (event) => {
    held = (event.target === canvas ? event.buttons : held & event.buttons) & 3;
    pointer(event);
  });
  // Out of the page at speed: the last place is where the pointer left it.
  document.addEventListener('pointerout', (event) => {
    if (event.relatedTarget === null) pointer(event);
  });
  canvas.addEventListener('pointerdown', (event) => {
    if (isPaused()) {
      resume();
      resumingClick = true;
      return;
    }
    held = event.buttons & 3;
    pointer(event);
  });
  window.addEventListener('pointerup', (event) => {
    if (resumingClick) {
      resumingClick = false;
      return;
    }
    held &= event.buttons;
    pointer(event);
  });
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      pausedAway = true;
      setPaused();
    }
  });
  window.addEventListener('blur', () => {
    pausedAway = true;
    setPaused();
  });

  function failed() {
    status.textContent = 'No se pudo cargar el juego.';
    status.hidden = false;
  }
  // The game's script missing (a page opened from a file, or half copied) is said on the page.
  window.addEventListener('error', (event) => {
    if (event.target instanceof HTMLScriptElement) failed();
  }, true);

  fullScreenButton.addEventListener('click', () => {
    toggleFullScreen();
    fullScreenButton.blur();
  });

  return {
    show,
    stillRight(fromUs, untilUs) {
      run.shownUs = [fromUs, untilUs];
    },
    delivered(kind, a, b, clockUs) {
      run.delivered.push([kind, a, b, clockUs]);
    },
    ended(code) {
      ended = true;
      run.exitCode = code;
      canvas.style.cursor = 'default';
      setPaused();
    },
    // The player's folder lives in IndexedDB; it is read before the game starts.
    preRun: [
      () => {
        const FS = Module.FS;
        FS.mkdir('/player');
        FS.mount(FS.filesystems.IDBFS, {}, '/player');
        Module.addRunDependency('player folder');
        FS.syncfs(true, (error) => {
          if (error) console.warn('Trompelino: no se pudieron leer los récords guardados', error);
          Module.removeRunDependency('player folder');
        });
      },
    ],
    storePlayerFolder() {
      if (storing) {
        storeAgain = true;
        return;
      }
      storing = true;
      Module.FS.syncfs(false, (error) => {
        if (error) console.warn('Trompelino: no se pudieron guardar los récords', error);
        else run.stored++;
        storing = false;
        if (storeAgain) {
          storeAgain = false;
          Module.storePlayerFolder();
        }
      });
    },
    onRuntimeInitialized() {
      ready = true;
      setPaused();
    },
    onAbort: failed,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
