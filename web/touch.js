// The page on a touch screen, and the player's settings for the devices. A finger steers by
// dragging anywhere on the picture or on the panel beside it: the pointer moves with the finger as
// a mouse moves it, so the finger never has to cover the paddle or the ball. A tap on the picture
// clicks there (every tap, the same pixel twice included); a tap on the panel clicks where the
// pointer is. The panel's buttons are the keys and the button a touch screen lacks: SEGUIR (Enter,
// the key that goes on), LANZAR (the right button, which launches the ball), ESC, TECLADO (the
// phone's keyboard, for the name in the high scores) and PAUSA. The browser's own gestures (pan,
// zoom, pull to refresh, swipe back) are kept from the page.
//
// Everything reaches the game through window.trompelinoPage (page.js); the settings are shared
// with gamepad.js through window.trompelinoDevices.
'use strict';

(() => {
  const page = window.trompelinoPage;
  const canvas = page.canvas;
  const root = document.documentElement;

  // The player's settings, kept in the browser for this copy of the page.
  const settingsKey = `${page.folderName}:devices`;
  const settings = { leftHanded: false, padSpeed: 1 };
  try {
    Object.assign(settings, JSON.parse(localStorage.getItem(settingsKey) || '{}'));
  } catch {
    // Settings that cannot be read are the defaults.
  }
  settings.padSpeed = Math.min(4, Math.max(0.25, Number(settings.padSpeed) || 1));
  settings.leftHanded = settings.leftHanded === true;
  function keepSettings() {
    try {
      localStorage.setItem(settingsKey, JSON.stringify(settings));
    } catch {
      // A browser that keeps nothing plays with the settings of this visit.
    }
  }
  window.trompelinoDevices = { settings };

  // A finger travelling this far (CSS pixels) is a drag, not a tap; a tap is shorter than this.
  const kTapTravel = 10;
  const kTapMs = 500;
  // A drag across this many CSS pixels (or the picture, when it is narrower) crosses the screen.
  const kCrossing = 600;

  function element(tag, properties, parent) {
    const e = Object.assign(document.createElement(tag), properties);
    parent.appendChild(e);
    return e;
  }

  const panel = element('div', { id: 'touch' }, document.body);
  const buttons = element('div', { className: 'buttons' }, panel);
  const button = (label, title) => element('button', { type: 'button', textContent: label, title }, buttons);
  const goOn = button('SEGUIR', 'La tecla para seguir (Intro)');
  const launch = button('LANZAR', 'Lanza la bola (botón derecho)');
  const escape = button('ESC', 'ESC: acaba la partida, o sale del menú');
  const typing = button('TECLADO', 'El teclado, para el nombre');
  const pausing = button('PAUSA', 'Pausa');
  const full = button('\u26f6', 'Pantalla completa');
  const adjust = button('AJUSTES', 'Ajustes');
  // The phone's keyboard types into this, and every character goes to the game.
  const input = element('input', {
    id: 'typed', type: 'text', autocomplete: 'off', autocapitalize: 'characters', spellcheck: false,
    enterKeyHint: 'done',
  }, panel);
  input.setAttribute('aria-label', 'Nombre');

  // The settings, under a button in the page's corner, for the mouse and the touch screen alike.
  const settingsButton = element('button', {
    id: 'settings-button', type: 'button', textContent: '\u2699', title: 'Ajustes',
  }, document.getElementById('controls') || document.body);
  const box = element('form', { id: 'settings', hidden: true }, document.body);
  box.innerHTML = `
    <label><input type="checkbox" name="leftHanded"> Mano izquierda: los botones a la izquierda</label>
    <label>Velocidad del mando <input type="range" name="padSpeed" min="0.25" max="4" step="0.25">
      <output name="shown"></output></label>
    <p class="pad">Mando: palanca o cruceta mueven el puntero, A y B son los botones izquierdo y
      derecho del ratón, X es Intro, Back es ESC, Start la pausa, Y el teclado para el nombre.</p>`;
  box.leftHanded.checked = settings.leftHanded;
  box.padSpeed.value = String(settings.padSpeed);
  box.shown.value = `${settings.padSpeed}`;
  box.addEventListener('input', () => {
    settings.leftHanded = box.leftHanded.checked;
    settings.padSpeed = Number(box.padSpeed.value);
    box.shown.value = `${settings.padSpeed}`;
    root.classList.toggle('left-handed', settings.leftHanded);
    keepSettings();
  });
  box.addEventListener('submit', (event) => event.preventDefault());
  root.classList.toggle('left-handed', settings.leftHanded);

  // The touch layout where the main pointer is a finger, or from the first touch on.
  function touchLayout() {
    root.classList.add('touch');
  }
  if (window.matchMedia('(pointer: coarse)').matches) touchLayout();

  // The game's buttons held by the panel (LANZAR), beside a tap's.
  let held = 0;
  const press = (bits) => {
    held |= bits;
    page.pointerBy(0, 0, held);
  };
  const release = (bits) => {
    held &= ~bits;
    page.pointerBy(0, 0, held);
  };

  // The finger that steers: where it went down and is now, and what it has not moved yet.
  let finger = null;
  // From a tap on the game's arrow is not drawn: it would only sit on what the finger touched.
  // A drag, or a mouse, brings it back.
  let arrowHidden = false;
  function showArrow(on) {
    if (arrowHidden !== on) return;
    arrowHidden = !on;
    page.pointerDrawn(on);
  }
  window.addEventListener('pointermove', (event) => {
    if (event.pointerType === 'mouse') showArrow(true);
  });

  function gain() {
    return 320 / Math.min(canvas.getBoundingClientRect().width, kCrossing);
  }

  function down(event) {
    if (event.pointerType !== 'touch') return;
    touchLayout();
    event.preventDefault();
    if (page.isPaused()) {
      page.resume();
      return;
    }
    if (finger !== null) return;
    finger = {
      id: event.pointerId, onPicture: event.currentTarget === canvas, at: performance.now(),
      startX: event.clientX, startY: event.clientY, x: event.clientX, y: event.clientY,
      dragging: false, carryX: 0, carryY: 0,
    };
  }

  function move(event) {
    if (finger === null || event.pointerId !== finger.id) return;
    event.preventDefault();
    if (!finger.dragging) {
      if (Math.hypot(event.clientX - finger.startX, event.clientY - finger.startY) < kTapTravel) return;
      finger.dragging = true;
      finger.x = event.clientX;
      finger.y = event.clientY;
      showArrow(true);
      return;
    }
    finger.carryX += (event.clientX - finger.x) * gain();
    finger.carryY += (event.clientY - finger.y) * gain();
    finger.x = event.clientX;
    finger.y = event.clientY;
    const dx = Math.trunc(finger.carryX);
    const dy = Math.trunc(finger.carryY);
    finger.carryX -= dx;
    finger.carryY -= dy;
    if (dx !== 0 || dy !== 0) page.pointerBy(dx, dy);
  }

  function up(event) {
    if (finger === null || event.pointerId !== finger.id) return;
    event.preventDefault();
    const tap = !finger.dragging && event.type === 'pointerup' && performance.now() - finger.at < kTapMs;
    const { onPicture, startX, startY } = finger;
    finger = null;
    if (!tap) return;
    if (onPicture) {
      const at = page.screenPixel(startX, startY);
      page.pointer(at.x, at.y, held | 1, true);
      page.pointer(at.x, at.y, held);
      showArrow(false);
    } else {
      page.pointerBy(0, 0, held | 1);
      page.pointerBy(0, 0, held);
    }
  }

  for (const surface of [canvas, panel]) {
    surface.addEventListener('pointerdown', down);
    surface.addEventListener('pointermove', move);
    surface.addEventListener('pointerup', up);
    surface.addEventListener('pointercancel', up);
  }

  // The panel's buttons: a finger on one is no drag and takes no focus from the game.
  function onButton(control, pressed, released = () => {}) {
    control.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      if (event.pointerType === 'touch') touchLayout();
      control.classList.add('held');
      pressed();
    });
    const end = (event) => {
      if (!control.classList.contains('held')) return;
      event.stopPropagation();
      control.classList.remove('held');
      released();
    };
    control.addEventListener('pointerup', end);
    control.addEventListener('pointercancel', end);
    control.addEventListener('pointerleave', end);
    control.addEventListener('click', (event) => event.preventDefault());
  }
  onButton(goOn, () => page.key('Enter', ''));
  onButton(escape, () => page.key('Escape', ''));
  onButton(launch, () => press(2), () => release(2));
  onButton(pausing, () => (page.isPaused() ? page.resume() : page.pause()));
  onButton(full, () => page.toggleFullScreen());
  onButton(typing, () => {
    if (document.activeElement === input) {
      input.blur();
    } else {
      input.focus({ preventScroll: true });
    }
  });
  onButton(adjust, () => {
    box.hidden = !box.hidden;
  });
  settingsButton.addEventListener('pointerdown', (event) => event.preventDefault());
  settingsButton.addEventListener('click', () => {
    box.hidden = !box.hidden;
    settingsButton.blur();
  });
  page.on('pause', (paused) => {
    pausing.textContent = paused ? 'SEGUIR JUEGO' : 'PAUSA';
  });
  page.on('ended', () => {
    panel.classList.add('ended');
    input.blur();
  });

  // What the phone's keyboard types goes to the game a character at a time; nothing stays in the
  // field. A keyboard with keys (a desktop's, a tablet's) is page.js's: its keys never get here.
  input.addEventListener('beforeinput', (event) => {
    event.preventDefault();
    if (event.inputType === 'insertText' || event.inputType === 'insertReplacementText' ||
        event.inputType === 'insertCompositionText') {
      for (const character of event.data || '') page.key('', character);
    } else if (event.inputType === 'deleteContentBackward') {
      page.key('Backspace', '');
    } else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') {
      page.key('Enter', '');
    }
  });
  input.addEventListener('input', () => {
    input.value = '';
  });

  // The browser's own gestures never take a game: no pinch zoom, no double-tap zoom, no long-press
  // menu, no pull to refresh, no scrolling of the page.
  for (const name of ['touchmove', 'gesturestart', 'dblclick', 'contextmenu']) {
    document.addEventListener(name, (event) => {
      if (event.target !== input) event.preventDefault();
    }, { passive: false });
  }
})();
