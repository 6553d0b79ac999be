// Gamepads on the page, through the browser's Gamepad API, as in the window: the left stick and
// the d-pad move the pointer (the same response, compiled into the game), A and B are the left
// and right mouse buttons, X is Enter (the key that goes on), Back is ESC, Start pauses and plays
// on, Y opens the keyboard for the name (left and right choose, A types, B closes it), drawn over
// the picture. A pad plugged in or pulled out while playing is taken or let go.
//
// Pads in the browser's standard mapping; the page looks at them once a display refresh.
'use strict';

(() => {
  const page = window.trompelinoPage;
  const { settings } = window.trompelinoDevices;

  const kA = 0, kB = 1, kX = 2, kY = 3, kBack = 8, kStart = 9;
  const kUp = 12, kDown = 13, kLeft = 14, kRight = 15;
  // On the keyboard, a held direction chooses again after kRepeatFirstMs, then every kRepeatMs;
  // the stick chooses past this much of its travel.
  const kRepeatFirstMs = 350;
  const kRepeatMs = 120;
  const kStickChooses = 0.5;
  // A look later than this after the previous one (a hidden tab) moves no further.
  const kLongestLookMs = 50;

  const label = document.createElement('div');
  label.id = 'padkeys';
  label.hidden = true;
  document.getElementById('screen').appendChild(label);

  // Each pad's buttons as last seen, by its index.
  const seen = new Map();
  let held = 0;  // the mouse buttons the pads hold
  let lastLook = null;
  let choosing = 0;
  let chooseAgainAt = 0;

  function showKeyboard(text) {
    label.textContent = text;
    label.hidden = text === '';
  }
  const keyboardOpen = () => !label.hidden;

  function setHeld(now) {
    if (now === held) return;
    held = now;
    page.pointerBy(0, 0, held);
  }

  function press(button) {
    if (page.isPaused()) {
      if (button === kStart) page.resume();
      return;
    }
    if (button === kStart) {
      page.pause();
    } else if (button === kY) {
      setHeld(0);
      showKeyboard(page.padKeyboard(0));
    } else if (button === kX) {
      page.key('Enter', '');
      showKeyboard(page.padKeyboard(4));
    } else if (button === kBack) {
      page.key('Escape', '');
    } else if (keyboardOpen()) {
      if (button === kA) showKeyboard(page.padKeyboard(3));
      if (button === kB) showKeyboard(page.padKeyboard(4));
    } else if (button === kA) {
      setHeld(held | 1);
    } else if (button === kB) {
      setHeld(held | 2);
    }
  }

  function release(button) {
    if (button === kA) setHeld(held & ~1);
    if (button === kB) setHeld(held & ~2);
  }

  function choose(along, now) {
    const direction = Math.sign(along);
    if (direction === 0) {
      choosing = 0;
      return;
    }
    if (direction !== choosing) {
      choosing = direction;
      chooseAgainAt = now + kRepeatFirstMs;
    } else if (now >= chooseAgainAt) {
      chooseAgainAt = now + kRepeatMs;
    } else {
      return;
    }
    showKeyboard(page.padKeyboard(direction < 0 ? 1 : 2));
  }

  function look(now) {
    requestAnimationFrame(look);
    const elapsed = lastLook === null ? 0 : Math.min(kLongestLookMs, now - lastLook);
    lastLook = now;
    const pads = [...(navigator.getGamepads ? navigator.getGamepads() : [])].filter(
      (pad) => pad && pad.connected);
    for (const index of [...seen.keys()]) {
      if (!pads.some((pad) => pad.index === index)) {
        seen.delete(index);
        if (seen.size === 0) {
          setHeld(0);
          choosing = 0;
        }
      }
    }
    let x = 0, y = 0, digital = false, furthest = 0;
    for (const pad of pads) {
      const pressed = pad.buttons.map((b) => b.pressed);
      const before = seen.get(pad.index) || [];
      seen.set(pad.index, pressed);
      pressed.forEach((on, button) => {
        if (on && !before[button]) press(button);
        if (!on && before[button]) release(button);
      });
      const dx = (pressed[kRight] ? 1 : 0) - (pressed[kLeft] ? 1 : 0);
      const dy = (pressed[kDown] ? 1 : 0) - (pressed[kUp] ? 1 : 0);
      if (dx !== 0 || dy !== 0) {
        [x, y, digital] = [dx, dy, true];
        furthest = Infinity;
      } else if (Math.hypot(pad.axes[0] || 0, pad.axes[1] || 0) > furthest) {
        x = pad.axes[0] || 0;
        y = pad.axes[1] || 0;
        furthest = Math.hypot(x, y);
      }
    }
    if (pads.length === 0 || page.isPaused()) return;
    if (keyboardOpen()) {
      choose(digital || Math.abs(x) >= kStickChooses ? x : 0, now);
    } else {
      page.pad(x, y, digital, elapsed, settings.padSpeed);
    }
  }
  page.on('ready', () => requestAnimationFrame(look));
  page.on('ended', () => showKeyboard(''));
})();
