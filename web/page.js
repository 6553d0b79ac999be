// The page around the game: it hands the game the keys and the mouse, shows its pictures in the
// canvas at the display's refresh, pauses it, and stores the player's folder in the browser. Every
// game is recorded as a session (last-session.rec in the player's folder), which the player can
// download; a session or a mod dropped on the page (replays.js) is played at the page's next
// start. The game itself is trompelino.js and trompelino.wasm, which load after this script.
//
// Other scripts of the page (touch, gamepad, scores) reach the game through one object,
// window.trompelinoPage (below), and never through Module.
'use strict';

var Module = (() => {
  const canvas = document.getElementById('display');
  const context = canvas.getContext('2d');
  const pausedSign = document.getElementById('paused');
  const status = document.getElementById('status');
  const fullScreenButton = document.getElementById('fullscreen');
  const pauseButton = document.getElementById('pause');
  const againButton = document.getElementById('again');
  const notice = document.getElementById('notice');
  const damagedPanel = document.getElementById('damaged');
  const resetButton = document.getElementById('reset');
  const exportButton = document.getElementById('export');
  const importButton = document.getElementById('import');
  const importInput = document.getElementById('import-file');
  const sessionButton = document.getElementById('session');
  const playingSign = document.getElementById('playing');
  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  const replays = window.trompelinoReplays;

  // What the page shows of the run, for the tests and the benchmark.
  const run = {
    firstFrameMs: null,  // page time of the first picture
    shownUs: [-1, -1],   // the machine times from which and until which the canvas is right
    frames: 0,           // pictures put into the canvas
    delivered: [],       // [kind (0 key, 1 move, 2 buttons), a, b, machine time in us]
    exitCode: null,
    stored: 0,           // times the player's folder was stored
    damaged: null,       // what is wrong with the stored folder, while the page says so
    playing: 'game',     // 'game', 'replay' (a session played back) or 'mod'
    replayed: null,      // what became of the replay: {verdict: same|other|cut|refused, why}
  };
  window.trompelino = run;

  let ready = false;
  let ended = false;
  let pausedByPlayer = false;
  let pausedAway = false;
  let picture = null;
  let screenshots = 0;
  let storing = false;
  let storeAgain = false;
  const listeners = { ready: [], ended: [], pause: [], stored: [], session: [] };
  // The sessions the player can have: the one of this page's game once it ended, the one so far
  // while the page stands paused (as if the game had been stopped there), and the last complete
  // one the player's folder held when the page started.
  let endedSession = null;
  let sessionSoFar = null;
  let earlierSession = null;
  // What this start of the page plays instead of a game (kept again for "Jugar otra vez").
  let playingNext = null;
  const args = [];

  function emit(name, ...args) {
    for (const listener of listeners[name]) listener(...args);
  }

  // The game hands over each new picture as it is made; the newest is put into the canvas at the
  // display's next refresh, so that every refresh shows the newest game frame and nothing is drawn
  // when nothing changed.
  let pending = null;  // { fromUs, untilUs } of the picture waiting in `picture`
  function present() {
    context.putImageData(picture, 0, 0);
    run.shownUs = [pending.fromUs, pending.untilUs];
    run.frames++;
    pending = null;
    if (run.firstFrameMs === null) {
      run.firstFrameMs = performance.now();
      status.hidden = true;
    }
  }

  function show(rgba, width, height, fromUs, untilUs) {
    if (canvas.width !== width || canvas.height !== height || picture === null) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
    }
    picture.data.set(rgba);
    if (pending === null) requestAnimationFrame(present);
    pending = { fromUs, untilUs };
  }

  function stillRight(fromUs, untilUs) {
    if (pending !== null) {
      pending.untilUs = untilUs;
    } else {
      run.shownUs = [fromUs, untilUs];
    }
  }

  function setPaused() {
    const paused = !ended && (pausedByPlayer || pausedAway);
    pausedSign.hidden = !paused;
    pauseButton.classList.toggle('on', paused);
    pauseButton.title = paused ? 'Seguir' : 'Pausa';
    pauseButton.setAttribute('aria-label', pauseButton.title);
    if (ready) Module._web_pause(paused ? 1 : 0);
    if (!paused) sessionSoFar = null;
    emit('pause', paused);
  }

  function isPaused() {
    return pausedByPlayer || pausedAway;
  }

  function pause() {
    pausedByPlayer = true;
    setPaused();
  }

  function resume() {
    pausedByPlayer = false;
    pausedAway = false;
    setPaused();
  }

  function put(pointer, size, text) {
    const bytes = encoder.encode(text).subarray(0, size - 1);
    Module.HEAPU8.set(bytes, pointer);
    Module.HEAPU8[pointer + bytes.length] = 0;
  }

  // A key for the game, by its KeyboardEvent.code and the character it types ('' for none).
  function key(code, typed, alt = false) {
    if (!ready || ended) return;
    if (isPaused()) {
      resume();
      return;
    }
    put(Module._web_code_buffer(), 32, code);
    put(Module._web_typed_buffer(), 8, [...typed].length === 1 ? typed : '');
    Module._web_key(alt ? 1 : 0);
  }

  // The pointer on the game's screen, in its pixels (0 to 319, 0 to 199; beyond them the driver
  // holds it at its range), and the buttons held (1 left, 2 right); nothing while the game stands
  // still. place: put there even where the driver has since moved the pointer (a tap).
  function pointer(x, y, buttons, place = false) {
    if (!ready || ended || isPaused()) return;
    Module._web_mouse(x, y, buttons & 3, place ? 1 : 0);
  }

  // The screen pixel under a place of the page (as in a pointer event's clientX and clientY).
  function screenPixel(clientX, clientY) {
    const box = canvas.getBoundingClientRect();
    return {
      x: Math.floor(((clientX - box.left) * 320) / box.width),
      y: Math.floor(((clientY - box.top) * 200) / box.height),
    };
  }

  // A line of the page's own, over the picture, for a few seconds.
  let noticeTimer = null;
  function say(text, ms = 4000) {
    notice.textContent = text;
    notice.hidden = false;
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.hidden = true; }, ms);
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
      download(blob, `trompelino-${String(++screenshots).padStart(3, '0')}.png`);
    }, 'image/png');
  }

  function download(blob, name) {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }

  // In full screen ESC is the game's where the browser lets a page have it (the Keyboard Lock
  // API: ESC held leaves full screen); where it does not, the page says so.
  async function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    try {
      await document.documentElement.requestFullscreen();
    } catch {
      return;
    }
    if (navigator.keyboard && navigator.keyboard.lock) {
      try {
        await navigator.keyboard.lock(['Escape']);
        say('Mantén pulsada ESC para salir de la pantalla completa.');
        return;
      } catch {
        // Said below.
      }
    }
    say('En pantalla completa, este navegador se queda ESC: sale de ella. Pulsa ESC otra vez para el juego.', 6000);
  }
  document.addEventListener('fullscreenchange', () => {
    if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) {
      navigator.keyboard.unlock();
    }
  });

  window.addEventListener('keydown', (event) => {
    if (ended || belongsToBrowser(event)) return;
    event.preventDefault();
    if (!ready) return;
    if (event.code === 'Pause') {
      if (isPaused()) resume();
      else pause();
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
    key(event.code, event.key, alt);
  });

  // The click that resumes, its release with it, never reaches the game; nor does a move while
  // the game stands still. The driver's pointer follows the mouse off the picture too, held at
  // the picture's edge as the driver holds it at its range, so a fast move past a side puts the
  // paddle at the wall; nothing is captured. Only buttons pressed on the picture are the game's.
  // A finger is touch.js's: it steers by dragging and clicks by tapping.
  let resumingClick = false;
  let held = 0;
  const byTouch = (event) => event.pointerType === 'touch';
  function pointerEvent(event) {
    const at = screenPixel(event.clientX, event.clientY);
    pointer(at.x, at.y, held);
  }
  window.addEventListener('pointermove', (event) => {
    if (byTouch(event)) return;
    held = (event.target === canvas ? event.buttons : held & event.buttons) & 3;
    pointerEvent(event);
  });
  // Out of the page at speed: the last place is where the pointer left it.
  document.addEventListener('pointerout', (event) => {
    if (event.relatedTarget === null && !byTouch(event)) pointerEvent(event);
  });
  canvas.addEventListener('pointerdown', (event) => {
    if (byTouch(event)) return;
    if (isPaused()) {
      resume();
      resumingClick = true;
      return;
    }
    held = event.buttons & 3;
    pointerEvent(event);
  });
  window.addEventListener('pointerup', (event) => {
    if (byTouch(event)) return;
    if (resumingClick) {
      resumingClick = false;
      return;
    }
    held &= event.buttons;
    pointerEvent(event);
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

  // The buttons take no focus from the game: a key after a click is still the game's.
  for (const [button, action] of [[fullScreenButton, toggleFullScreen], [pauseButton, () => {
    if (isPaused()) resume();
    else pause();
  }], [exportButton, () => exportFolder()], [importButton, () => importInput.click()],
  [sessionButton, () => downloadSession()]]) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      action();
      button.blur();
    });
  }

  // The service worker keeps the page's files for playing offline (a page opened from a file has
  // none). A new version of the page waits for the next start.
  let worker = null;
  if ('serviceWorker' in navigator && location.protocol.startsWith('http')) {
    navigator.serviceWorker.register('sw.js').then((registration) => {
      worker = registration;
    }, (error) => console.warn('Trompelino: sin juego fuera de línea:', error.message));
  }

  // A new game once the program ended: the page starts again, once the player's folder is stored,
  // in the page's new version if one came meanwhile.
  async function playAgain() {
    againButton.disabled = true;
    // A mod is played again; after a replay comes a game.
    if (playingNext && playingNext.kind === 'mod') await replays.keep(folderName, playingNext).catch(() => {});
    const restart = () => {
      if (location.search) {
        location.replace(location.pathname);
      } else if (storing) {
        setTimeout(restart, 50);
      } else if (worker && worker.waiting && navigator.serviceWorker.controller) {
        navigator.serviceWorker.addEventListener('controllerchange', () => location.reload());
        worker.waiting.postMessage('take over');
      } else {
        location.reload();
      }
    };
    restart();
  }
  againButton.addEventListener('click', playAgain);

  // The player's folder in the browser: one IndexedDB database for each copy of the page, named
  // after the page's path, so that two copies on one host keep tables of their own.
  const folderName = `trompelino:${new URL('.', location.href).pathname}`;

  function storePlayerFolder() {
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
        storePlayerFolder();
      } else {
        emit('stored');
      }
    });
  }

  // The stored folder is looked at, entry by entry, before the file system loads it: one the
  // game cannot use (a damaged or foreign entry, a table of the wrong size, a folder in its place)
  // is said on the page, and the player can start afresh with a copy of it downloaded.
  function openStore() {
    const idbfs = Module.FS.filesystems.IDBFS;
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(folderName, idbfs.DB_VERSION);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(idbfs.DB_STORE_NAME)
          ? request.transaction.objectStore(idbfs.DB_STORE_NAME) : db.createObjectStore(idbfs.DB_STORE_NAME);
        if (!store.indexNames.contains('timestamp')) store.createIndex('timestamp', 'timestamp', { unique: false });
      };
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const db = request.result;
        const transaction = db.transaction([idbfs.DB_STORE_NAME], 'readonly');
        const entries = [];
        const cursor = transaction.objectStore(idbfs.DB_STORE_NAME).openCursor();
        cursor.onsuccess = () => {
          if (cursor.result) {
            entries.push([cursor.result.primaryKey, cursor.result.value]);
            cursor.result.continue();
          }
        };
        transaction.oncomplete = () => {
          db.close();
          resolve(entries);
        };
        transaction.onerror = () => {
          db.close();
          reject(transaction.error);
        };
      };
    });
  }

  let damagedFiles = null;
  async function checkStoredFolder() {
    let entries;
    try {
      entries = await openStore();
    } catch (error) {
      // No storage (a private window, ...): the file system says so when it loads.
      return;
    }
    const { problems, files } = window.trompelinoFolder.checkStored(entries, '/player');
    if (problems.length) {
      damagedFiles = files;
      throw problems;
    }
  }

  function mountPlayerFolder() {
    const FS = Module.FS;
    const idbfs = FS.filesystems.IDBFS;
    const getDB = idbfs.getDB;
    idbfs.getDB = (name, callback) => getDB.call(idbfs, name === '/player' ? folderName : name, callback);
    FS.mkdir('/player');
    FS.mount(idbfs, {}, '/player');
    FS.syncfs(true, (error) => {
      if (error) console.warn('Trompelino: no se pudieron leer los récords guardados', error);
      for (const name of FS.readdir('/player')) {
        if (window.trompelinoFolder.leftover(name)) FS.unlink(`/player/${name}`);
      }
      try {
        earlierSession = complete(decoder.decode(FS.readFile('/player/last-session.rec')));
      } catch {
        // None kept yet.
      }
      Module.removeRunDependency('player folder');
    });
  }

  function showDamaged(problems) {
    if (!Array.isArray(problems)) throw problems;
    run.damaged = problems;
    damagedPanel.querySelector('.why').textContent = `${problems.join('; ')}.`;
    damagedPanel.hidden = false;
    status.hidden = true;
    resetButton.focus();
  }

  resetButton.addEventListener('click', () => {
    resetButton.disabled = true;
    download(window.trompelinoFolder.tar(damagedFiles), 'trompelino-jugador-antes.tar');
    const request = indexedDB.deleteDatabase(folderName);
    request.onsuccess = request.onerror = request.onblocked = () => {
      damagedPanel.hidden = true;
      run.damaged = null;
      mountPlayerFolder();
    };
  });

  // The whole player's folder as one file, and back.
  function folderFiles() {
    const FS = Module.FS;
    const files = {};
    const walk = (dir, prefix) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = `${dir}/${name}`;
        const mode = FS.stat(path).mode;
        if (FS.isDir(mode)) walk(path, `${prefix}${name}/`);
        else if (FS.isFile(mode)) files[prefix + name] = FS.readFile(path);
      }
    };
    walk('/player', '');
    return files;
  }

  function exportFolder() {
    if (!ready) return;
    download(window.trompelinoFolder.tar(folderFiles()), 'trompelino-jugador.tar');
  }

  // The imported folder takes the place of the page's; the page starts again on it.
  async function importFolder(file) {
    if (!ready) return;
    let files;
    try {
      files = window.trompelinoFolder.untar(await file.arrayBuffer());
    } catch (error) {
      say(`No se puede importar ${file.name}: ${error.message}.`, 8000);
      return;
    }
    const FS = Module.FS;
    const clear = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = `${dir}/${name}`;
        if (FS.isDir(FS.stat(path).mode)) {
          clear(path);
          FS.rmdir(path);
        } else {
          FS.unlink(path);
        }
      }
    };
    clear('/player');
    for (const [name, bytes] of Object.entries(files)) {
      const parts = name.split('/');
      for (let i = 1; i < parts.length; i++) {
        const dir = `/player/${parts.slice(0, i).join('/')}`;
        if (!FS.analyzePath(dir).exists) FS.mkdir(dir);
      }
      FS.writeFile(`/player/${name}`, bytes);
    }
    pause();
    listeners.stored.push(() => location.reload());
    storePlayerFolder();
  }

  importInput.addEventListener('change', () => {
    if (importInput.files.length) importFolder(importInput.files[0]);
    importInput.value = '';
  });
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => {
    event.preventDefault();
    if (!event.dataTransfer) return;
    // The folder's entry is had only while the drop is handled.
    const item = event.dataTransfer.items && event.dataTransfer.items[0];
    const entry = item && item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    dropped(event.dataTransfer.files[0], entry);
  });

  // A session file that has its end: its last line is the outcome.
  function complete(text) {
    return /(^|\n)outcome [^\n]*\n$/.test(text) ? text : null;
  }

  // The game frames a session ran (0: it never got into a game).
  const framesOf = (text) => Number((/\noutcome (\d+) /.exec(text) || [0, 0])[1]);

  // The newest session that played a game, else the newest there is.
  function lastSession() {
    const soFar = isPaused() ? sessionSoFar : null;
    const newest = endedSession || soFar;
    if (newest && (framesOf(newest) > 0 || !earlierSession)) return newest;
    return earlierSession || newest;
  }

  // The last session downloaded: a game in progress is paused first, and its session so far is
  // what the page gets once the game stands still.
  async function downloadSession() {
    if (ready && !ended && run.playing !== 'replay' && !isPaused()) {
      pause();
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, 2000);
        listeners.session.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    const text = lastSession();
    if (!text) {
      say('Aún no hay ninguna partida grabada.');
      return;
    }
    download(new Blob([text], { type: 'application/octet-stream' }), 'trompelino-partida.rec');
  }

  // A session or a mod is played from the page's start: it is kept, and the page starts again.
  async function playNext(next) {
    try {
      await replays.keep(folderName, next);
    } catch (error) {
      say(`El navegador no deja guardar ${next.name}: ${error.message}`, 8000);
      return;
    }
    if (location.search) location.replace(location.pathname);
    else location.reload();
  }

  async function dropped(file, entry) {
    const name = (entry && entry.name) || (file && file.name) || '';
    const refuse = (why) => say(`No se puede usar ${replays.plainName(name) ? name : 'lo soltado'}: ${why}.`, 8000);
    try {
      if (entry && entry.isDirectory) {
        playNext({ kind: 'mod', ...replays.checkModName(await replays.modOfFolder(entry)) });
      } else if (file && /\.rec$/i.test(file.name)) {
        playNext({ kind: 'session', name: 'sesion.rec', bytes: await replays.sessionFile(file) });
      } else if (file && /\.tar$/i.test(file.name)) {
        // A copy of the player's folder is imported; any other tar is a mod.
        const data = await file.arrayBuffer();
        let folderError;
        try {
          window.trompelinoFolder.untar(data);
        } catch (error) {
          folderError = error;
        }
        if (!folderError) {
          importFolder(file);
          return;
        }
        let mod;
        try {
          mod = replays.checkModName(replays.modOfTar(data, file.name));
        } catch (error) {
          refuse(`no es una copia de los récords (${folderError.message}) ni un mod (${error.message})`);
          return;
        }
        playNext({ kind: 'mod', ...mod });
      } else {
        refuse('la página toma sesiones (.rec), mods (una carpeta o un .tar) y copias de los récords (.tar)');
      }
    } catch (error) {
      refuse(error.message);
    }
  }

  // What this start plays: ?session=ADDRESS on this site, or what was dropped on the page before.
  async function choosePlay() {
    const FS = Module.FS;
    const address = new URLSearchParams(location.search).get('session');
    let next = null;
    if (address !== null) {
      try {
        next = { kind: 'session', name: 'sesion.rec', bytes: await replays.fetchSession(address) };
      } catch (error) {
        status.textContent = `No se puede repetir la sesión ${address}: ${error.message}.`;
        throw error;
      }
    } else {
      next = await replays.take(folderName).catch(() => null);
    }
    if (next === null) return;
    playingNext = address === null ? next : null;
    if (next.kind === 'session') {
      FS.mkdir('/replay');
      FS.writeFile('/replay/sesion.rec', next.bytes);
      args.push('--replay', '/replay/sesion.rec');
      run.playing = 'replay';
      playingSign.textContent = 'REPETICIÓN';
    } else if (next.kind === 'mod' && replays.plainName(next.name)) {
      FS.mkdir('/mod');
      FS.mkdir(`/mod/${next.name}`);
      for (const [name, bytes] of Object.entries(next.files)) {
        if (replays.plainName(name)) FS.writeFile(`/mod/${next.name}/${name}`, bytes);
      }
      args.push('--mod', `/mod/${next.name}`);
      run.playing = 'mod';
      playingSign.textContent = `MOD ${next.name}`;
    }
    playingSign.hidden = false;
  }

  const replayVerdicts = {
    same: 'Repetición terminada: la misma partida, hasta su final.',
    other: 'La repetición se convirtió en otra partida: no llegó al final grabado.',
    cut: 'La sesión estaba cortada: repetida hasta donde se grabó.',
  };

  // What the other scripts of the page use.
  window.trompelinoPage = {
    canvas,
    // key(code, typed, alt): a key for the game, by KeyboardEvent.code and the character typed.
    key,
    // pointer(x, y, buttons, place): the pointer at a screen pixel of the game, with its buttons.
    pointer,
    // screenPixel(clientX, clientY): the game's pixel {x, y} under a place of the page.
    screenPixel,
    // pointerBy(dx, dy, buttons): the pointer moved by screen pixels from where the game's driver
    // has it, with these buttons (-1: as they are); nothing while the game stands still.
    pointerBy(dx, dy, buttons = -1) {
      if (!ready || ended || isPaused()) return;
      Module._web_mouse_by(dx, dy, buttons);
    },
    // pad(x, y, digital, elapsedMs, speed): a gamepad's stick or d-pad moves the pointer.
    pad(x, y, digital, elapsedMs, speed) {
      if (!ready || ended || isPaused()) return;
      Module._web_pad(x, y, digital ? 1 : 0, elapsedMs, speed);
    },
    // padKeyboard(action): the pad's keyboard for a name (0 open or close, 1 left, 2 right,
    // 3 type, 4 close); returns its label, '' when closed.
    padKeyboard(action) {
      if (!ready || ended) return '';
      return Module.UTF8ToString(Module._web_pad_keyboard(isPaused() ? 5 : action));
    },
    // pointerDrawn(on): whether the game's arrow is drawn (not after a tap, where it hides the
    // finger's target).
    pointerDrawn(on) {
      if (ready && !ended) Module._web_pointer_drawn(on ? 1 : 0);
    },
    pause,
    resume,
    isPaused,
    toggleFullScreen,
    // say(text, ms): a line over the picture for a while.
    say,
    // on(name, listener): 'ready', 'ended' (exit code), 'pause' (paused or not), 'stored',
    // 'session' (a session came: the game's end, or the game so far at a pause).
    on(name, listener) {
      listeners[name].push(listener);
    },
    // The player's folder as one file (downloaded), and a file of it taking the folder's place.
    exportFolder,
    importFolder,
    // lastSession(): the text of the last session (a string, as the runner and the score server
    // read it), or null: the game of this page once it ended; while the page stands paused, the
    // game so far as if stopped there (on('session') says when it is ready); else, and also when
    // those played no game yet, the last complete session the player's folder held when the page
    // started.
    lastSession,
    // downloadSession(): the last session downloaded (a game in progress is paused for it).
    downloadSession,
    // What the page plays: 'game', 'replay' or 'mod'.
    playing: () => run.playing,
    // The bytes of a file of the player's folder (records.dat, ...), or null.
    playerFile(name) {
      try {
        return Module.FS.readFile(`/player/${name}`);
      } catch {
        return null;
      }
    },
    folderName,
  };

  return {
    show,
    stillRight,
    delivered(kind, a, b, clockUs) {
      run.delivered.push([kind, a, b, clockUs]);
    },
    arguments: args,
    // The game's session is complete in the player's folder, which is stored with it.
    sessionKept(path) {
      endedSession = complete(decoder.decode(Module.FS.readFile(path)));
      storePlayerFolder();
      emit('session');
    },
    sessionSoFar(bytes) {
      if (!isPaused()) return;
      sessionSoFar = complete(decoder.decode(bytes));
      emit('session');
    },
    replayed(verdict, why) {
      run.replayed = { verdict, why };
      if (verdict === 'refused') {
        const what = run.playing === 'mod' ? 'No se puede jugar este mod' : 'No se puede repetir esta sesión';
        status.textContent = `${what}: ${why.trim()}`;
        status.hidden = false;
      } else {
        say(replayVerdicts[verdict] || verdict, 8000);
      }
    },
    ended(code) {
      ended = true;
      run.exitCode = code;
      canvas.style.cursor = 'default';
      setPaused();
      pauseButton.hidden = true;
      againButton.hidden = false;
      againButton.focus();
      emit('ended', code);
    },
    // The player's folder lives in IndexedDB; it is checked and read before the game starts.
    preRun: [
      () => {
        Module.addRunDependency('player folder');
        checkStoredFolder().then(mountPlayerFolder, showDamaged);
        Module.addRunDependency('what to play');
        choosePlay().then(() => Module.removeRunDependency('what to play'), (error) => {
          console.warn('Trompelino:', error.message);
          status.hidden = false;
        });
        // The browser may otherwise clear a site's storage when it runs short of space.
        if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
      },
    ],
    storePlayerFolder,
    onRuntimeInitialized() {
      ready = true;
      setPaused();
      emit('ready');
    },
    onAbort: failed,
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
  };
})();
