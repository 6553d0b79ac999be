// The page played with what players hold besides a keyboard and a mouse over the picture: the
// mouse leaving the picture at speed, a touch screen, a gamepad. Whatever the device, the game
// gets keys and mouse-driver events, so the runner given the same input plays the same game.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  webDir, serve, launch, watchErrors, scriptOf, runRunner, whenHolds, run, untilMachineMs,
  untilDelivered, click, sameAsRunner, step, pastTheFlush, throughIntoMenu, sleep,
} = require('./harness.js');

// With TROMPELINO_SCREENS set (make screens), the touch layouts are kept there as PNG files.
const screens = process.env.TROMPELINO_SCREENS;

// The paddle's x in the runner's last game frame, given what the page delivered and msAfter ms
// more.
function paddleAfter(delivered, msAfter) {
  const { lines } = scriptOf(delivered);
  const { out, work } = runRunner([...lines, `wait ${msAfter}`], undefined, ['--trace', 'run.trace']);
  const trace = fs.readFileSync(`${work}/run.trace`, 'utf8').trim().split('\n');
  fs.rmSync(work, { recursive: true, force: true });
  assert.match(out, /stopped/);
  return Number(trace[trace.length - 1].split(' ').pop());
}

async function startPage(t, viewport, browserKind) {
  const { server, url } = await serve(webDir);
  const { browser, close } = await launch(browserKind);
  t.after(async () => {
    await close();
    server.close();
  });
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);
  await page.setViewport(viewport);
  await page.goto(url);
  return { page, errors };
}

for (const browserKind of ['chromium', 'firefox']) {
  test(`${browserKind}: the mouse leaving the picture at speed puts the paddle at the wall`, async (t) => {
    // Wider than 4:3: black bars beside the picture.
    const { page, errors } = await startPage(t, { width: 1280, height: 720 }, browserKind);
    await throughIntoMenu(page);
    fs.rmSync(await step(page, 'a level starts', () => click(page, 160, 93), 3,
      'dac Trompe.pal within 3000', 300), { recursive: true });
    const jumps = [
      ['one jump into the left bar', 10, 18],
      ['one jump into the right bar', 1270, 141],
    ];
    // Firefox's automation moves the mouse only inside the page.
    if (browserKind === 'chromium') {
      jumps.push(['one jump out of the page on the left', -40, 18],
        ['one jump out of the page on the right', 1320, 141]);
    }
    for (const [what, x, wall] of jumps) {
      await page.mouse.move(640, 360);
      await page.mouse.move(x, 700);
      await untilDelivered(page, (await run(page)).delivered.length);
      const { delivered } = await run(page);
      assert.equal(paddleAfter(delivered, 300), wall, what);
    }
    const at = whenHolds((await run(page)).delivered, 'pointer hidden') + 500;
    await untilMachineMs(page, at);
    fs.rmSync(await sameAsRunner(page, 'the paddle at the right wall'), { recursive: true });
    assert.deepEqual(errors, [], 'no error in the browser console');
  });
}

// Five records of no points, so that any game makes the table, put in the page's player folder
// (the page is reloaded on it, with script run before the page's own when given). Returns them.
async function seedRecords(page, script) {
  const records = Buffer.alloc(45);
  for (let i = 0; i < 5; i++) records.write(`\x01${'ABCDE'[i]}`, i * 9, 'latin1');
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  await page.evaluate((bytes) => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', Uint8Array.from(bytes));
    Module.FS.syncfs(false, resolve);
  }), [...records]);
  if (script) await page.evaluateOnNewDocument(script);
  await page.reload();
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  return records;
}

// The runner's trace of what the page delivered, and its records.dat, msAfter ms later.
function runnerTrace(delivered, msAfter, records) {
  const { lines } = scriptOf(delivered);
  const { out, work } = runRunner([...lines, `wait ${msAfter}`], records, ['--trace', 'run.trace']);
  const trace = fs.readFileSync(`${work}/run.trace`, 'utf8').trim().split('\n')
    .filter((line) => !line.startsWith('level')).map((line) => line.split(' ').map(Number));
  const table = fs.readFileSync(`${work}/records.dat`);
  fs.rmSync(work, { recursive: true, force: true });
  return { out, trace, records: table };
}

// A finger's tap on the game's screen pixel (x, y), or on one of the page's buttons.
async function tapPixel(page, x, y) {
  const box = await page.$eval('#display', (c) => JSON.parse(JSON.stringify(c.getBoundingClientRect())));
  await page.touchscreen.tap(box.left + ((x + 0.5) * box.width) / 320, box.top + ((y + 0.5) * box.height) / 200);
}
async function tapButton(page, label) {
  const at = await page.evaluate((text) => {
    const b = [...document.querySelectorAll('#touch button')].find((e) => e.textContent === text);
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, label);
  await page.touchscreen.tap(at.x, at.y);
}

// Where the ball is on the canvas (its centre, in screen pixels, or null: the light grey of its
// sprite, inside the playfield above the paddle), and the driver's pointer as the page last
// placed it: one look, for a player's quick eye.
async function lookAtGame(page) {
  return page.evaluate(() => {
    const delivered = window.trompelino.delivered;
    let pointer = { x: 160, y: 100 };
    for (let i = delivered.length - 1; i >= 0; i--) {
      if (delivered[i][0] === 1) {
        pointer = { x: Math.min(delivered[i][1], 307), y: delivered[i][2] };
        break;
      }
    }
    const c = document.getElementById('display');
    if (c.width !== 320) return { ball: null, pointer };
    const d = c.getContext('2d').getImageData(18, 12, 160, 158).data;
    let n = 0, sx = 0, sy = 0;
    for (let i = 0; i < d.length; i += 4) {
      const [r, g, b] = [d[i], d[i + 1], d[i + 2]];
      if (r >= 150 && Math.abs(r - g) < 12 && Math.abs(g - b) < 20) {
        n++;
        sx += (i / 4) % 160;
        sy += Math.floor(i / 4 / 160);
      }
    }
    return { ball: n >= 8 ? { x: 18 + sx / n, y: 12 + sy / n } : null, pointer };
  });
}

// Keeps the ball in play for ms of page time by dragging a finger over the panel, or over the
// bottom of the picture where that is wider: the pointer steered so that the paddle stands under
// the ball, as a player's thumb does it.
async function steerByDragging(page, ms) {
  const box = (selector) => page.$eval(selector, (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect())));
  const [picture, touchPanel] = [await box('#display'), await box('#touch')];
  const panel = touchPanel.width >= picture.width ? touchPanel
    : { ...picture, top: picture.bottom - picture.height / 20, height: picture.height / 20 };
  const gain = 320 / Math.min(picture.width, 600);
  const home = { x: panel.left + panel.width / 2, y: panel.top + panel.height / 3 };
  let finger = null;
  let last = null;
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const { ball, pointer } = await lookAtGame(page);
    if (ball === null) {
      await sleep(10);
      continue;
    }
    // Where the ball comes down: its way from the last two looks, off the side walls.
    const now = Date.now();
    let landing = ball.x;
    if (last !== null && now > last.at && ball.y > last.y) {
      const vx = (ball.x - last.x) / (now - last.at);
      const vy = (ball.y - last.y) / (now - last.at);
      landing = ball.x + (vx * Math.max(0, 167 - ball.y)) / vy;
      for (let i = 0; i < 4 && (landing < 23 || landing > 173); i++) {
        landing = landing < 23 ? 46 - landing : 346 - landing;
      }
    }
    last = { ...ball, at: now };
    const paddle = Math.min(141, Math.max(18, landing - 17));
    const want = Math.round((paddle - 18) * 2.5);
    const have = pointer.x;
    if (finger === null) {
      finger = { ...home };
      await page.touchscreen.touchStart(finger.x, finger.y);
      // Past the travel of a tap: a drag from now on.
      finger.x += 12;
      await page.touchscreen.touchMove(finger.x, finger.y);
    }
    const move = (want - have) / gain;
    if (Math.abs(move) >= 1) {
      const to = finger.x + move;
      if (to < panel.left + 5 || to > panel.right - 5) {
        // The thumb at the panel's edge is lifted and put down again, as on a laptop's pad.
        await page.touchscreen.touchEnd();
        finger = null;
        continue;
      }
      finger.x = to;
      await page.touchscreen.touchMove(finger.x, finger.y);
    }
    await sleep(5);
  }
  if (finger !== null) await page.touchscreen.touchEnd();
}

const kTouchScreens = {
  'phone-portrait': [390, 844],
  'phone-landscape': [844, 390],
  'tablet-portrait': [820, 1180],
  'tablet-landscape': [1180, 820],
};
const touchScreen = (name) => ({
  width: kTouchScreens[name][0], height: kTouchScreens[name][1], deviceScaleFactor: 1, isMobile: true,
  hasTouch: true,
});

// Each layout: the picture as large as the orientation allows beside or above the panel, every
// button on the screen and large enough for a thumb, the left hand's layout mirrored; a tap on
// SEGUIR goes on. Kept as screenshots of the menu.
test('the touch layouts of phones and tablets, upright and sideways', async (t) => {
  const { page, errors } = await startPage(t, touchScreen('phone-portrait'));
  for (const [name, [width, height]] of Object.entries(kTouchScreens)) {
    for (const leftHanded of [false, true]) {
      await page.setViewport(touchScreen(name));
      await page.evaluate((left) => localStorage.setItem(`${window.trompelinoPage.folderName}:devices`,
        JSON.stringify({ leftHanded: left })), leftHanded);
      await page.reload();
      await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
      const what = `${name}${leftHanded ? ', left hand' : ''}`;
      const layout = await page.evaluate(() => {
        const box = (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect()));
        return {
          picture: box(document.getElementById('display')),
          panel: box(document.getElementById('touch')),
          buttons: [...document.querySelectorAll('#touch button')].map(box),
        };
      });
      const { picture, panel, buttons } = layout;
      if (width < height) {
        assert.equal(Math.round(picture.width), width, `${what}: the picture as wide as the screen`);
        assert.ok(panel.top >= picture.bottom - 1, `${what}: the panel below the picture`);
      } else {
        assert.ok(picture.height >= height * 0.85, `${what}: the picture nearly as high as the screen`);
        assert.ok(leftHanded ? panel.right <= picture.left + 1 : panel.left >= picture.right - 1,
          `${what}: the panel on the ${leftHanded ? 'left' : 'right'}`);
      }
      for (const b of buttons) {
        assert.ok(b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height, `${what}: a button off the screen`);
        assert.ok(b.height >= 44 && b.width >= 44, `${what}: a button of ${b.width} x ${b.height}`);
      }
      if (leftHanded) continue;
      await untilMachineMs(page, whenHolds([], 'text "Pulsa una tecla para empezar"'));
      for (const condition of ['dac logotipo.pal within 5000', 'dac presenta.pal within 10000',
        'dac menus.pal within 10000']) {
        fs.rmSync(await step(page, `${what}: ${condition}`, () => tapButton(page, 'SEGUIR'), 1, condition, 300),
          { recursive: true });
      }
      if (screens) await page.screenshot({ path: path.join(screens, `web-touch-${name}.png`) });
    }
  }
  assert.deepEqual(errors, [], 'no error in the browser console');
});

for (const device of ['phone-portrait', 'tablet-landscape']) test(`touch alone plays a whole session (${device}), the runner the same`, async (t) => {
  const { page, errors } = await startPage(t, touchScreen(device));
  const records = await seedRecords(page);
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains('touch')), 'the touch layout');
  const gestures = await page.evaluate(() => [getComputedStyle(document.body).touchAction,
    getComputedStyle(document.documentElement).overscrollBehaviorY]);
  assert.deepEqual(gestures, ['none', 'none'], 'no pan, no zoom, no pull to refresh');

  const notice = whenHolds([], 'text "Pulsa una tecla para empezar"', records);
  await untilMachineMs(page, notice);
  for (const [what, condition] of [
    ['the logo', 'dac logotipo.pal within 5000'],
    ['the title', 'dac presenta.pal within 10000'],
    ['the menu', 'dac menus.pal within 10000'],
  ]) {
    fs.rmSync(await step(page, what, () => tapButton(page, 'SEGUIR'), 1, condition, 300, records),
      { recursive: true });
  }
  // The instructions: SEGUIR on the first page, then at the very same pixel on the second, after
  // the page's reset put the pointer in the middle.
  // From a tap on, the arrow is not drawn, until the finger steers again.
  fs.rmSync(await step(page, 'the instructions', () => tapPixel(page, 160, 113), 3,
    'dac black within 3000', 1500, records, true), { recursive: true });
  for (let i = 0; i < 2; i++) {
    const before = (await run(page)).delivered.length;
    await tapPixel(page, 260, 180);
    await untilDelivered(page, before + 3);
    await sleep(2500);
  }
  await page.evaluate(() => window.trompelinoPage.pointerDrawn(true));
  fs.rmSync(await step(page, 'the configuration', () => tapPixel(page, 160, 133), 3,
    'dac Trompe.pal within 3000', 1000, records), { recursive: true });
  // Five lives and a slower speed (45: a frame every 70 ms), as a player new to a phone would
  // choose, then out.
  await tapPixel(page, 224, 95);
  await sleep(300);
  await tapPixel(page, 209, 70);
  await sleep(300);
  fs.rmSync(await step(page, 'the credits', async () => {
    await tapPixel(page, 50, 178);
    await sleep(1500);
    await tapPixel(page, 160, 153);
  }, 6, 'dac creditos.pal within 5000', 1000, records), { recursive: true });
  fs.rmSync(await step(page, 'the menu after the credits', () => tapPixel(page, 160, 172), 3,
    'dac menus.pal within 5000', 1000, records), { recursive: true });

  // A game steered with a thumb on the panel, the ball launched by hand.
  fs.rmSync(await step(page, 'a level starts', () => tapPixel(page, 160, 93), 3,
    'dac Trompe.pal within 3000', 500, records), { recursive: true });
  await tapButton(page, 'LANZAR');
  const launchedAt = (await run(page)).shownUs[0] / 1000;
  await steerByDragging(page, 20000);
  if (screens) await page.screenshot({ path: path.join(screens, `web-touch-game-${device}.png`) });
  await steerByDragging(page, 20000);
  await tapButton(page, 'ESC');
  await sleep(3500);
  // The name with the phone's keyboard.
  await tapButton(page, 'TECLADO');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'typed', 'the keyboard field has the focus');
  await page.evaluate(() => document.activeElement.focus());
  const cdp = await page.createCDPSession();
  await cdp.send('Input.insertText', { text: 'toque' });
  await tapButton(page, 'SEGUIR');
  await page.waitForFunction(() => window.trompelino.stored > 0, { timeout: 10000 });
  await pastTheFlush(page);
  fs.rmSync(await step(page, 'the menu after the game', () => tapButton(page, 'SEGUIR'), 1,
    'dac menus.pal within 8000', 300, records), { recursive: true });
  await tapButton(page, 'ESC');
  await page.waitForFunction(() => window.trompelino.exitCode !== null, { timeout: 20000 });
  assert.equal((await run(page)).exitCode, 0);
  fs.rmSync(await sameAsRunner(page, 'the closing screen', records), { recursive: true });

  // The runner, given what the touches delivered, played the same game.
  const { trace, records: table } = runnerTrace((await run(page)).delivered, 0, records);
  const frames = trace.filter(([, ms]) => ms >= launchedAt);
  const lives = frames[0][frames[0].length - 3];
  const lost = frames.find((f) => f[f.length - 3] < lives);
  const keptMs = (lost ? lost[1] : frames[frames.length - 1][1]) - launchedAt;
  assert.ok(keptMs >= 30000, `the ball was kept in play ${keptMs} ms`);
  assert.ok(table.includes(Buffer.from('TOQUE')), 'the name typed is in the table');
  assert.deepEqual(errors, [], 'no error in the browser console');
});

// A scripted pad in the page's Gamepad API, in the browser's standard mapping.
function scriptedPad() {
  const pad = {
    id: 'Trompelino test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0], buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })),
  };
  let plugged = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', { value: () => [plugged ? pad : null] });
  window.testPad = {
    plug(on) {
      plugged = on;
      window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
    },
    button(i, on) {
      pad.buttons[i] = { pressed: on, value: on ? 1 : 0 };
    },
    axis(i, v) {
      pad.axes[i] = v;
    },
  };
}

const kPad = { a: 0, b: 1, x: 2, y: 3, back: 8, start: 9, up: 12, down: 13, left: 14, right: 15 };

test('a gamepad alone plays a whole session in the page, the runner the same', async (t) => {
  const { page, errors } = await startPage(t, { width: 960, height: 720 });
  const records = await seedRecords(page, scriptedPad);
  const pad = {
    tap: async (name) => {
      await page.evaluate((i) => window.testPad.button(i, true), kPad[name]);
      await sleep(80);
      await page.evaluate((i) => window.testPad.button(i, false), kPad[name]);
      await sleep(80);
    },
    axis: (i, v) => page.evaluate((a, b) => window.testPad.axis(a, b), i, v),
    plug: (on) => page.evaluate((p) => window.testPad.plug(p), on),
  };
  await pad.plug(true);

  await untilMachineMs(page, whenHolds([], 'text "Pulsa una tecla para empezar"', records));
  for (const [what, condition] of [
    ['the logo', 'dac logotipo.pal within 5000'],
    ['the title', 'dac presenta.pal within 10000'],
    ['the menu', 'dac menus.pal within 10000'],
  ]) {
    fs.rmSync(await step(page, what, () => pad.tap('x'), 1, condition, 300, records), { recursive: true });
  }
  // The d-pad's presses move a pixel each: the first entry is 7 up from the middle.
  for (let i = 0; i < 7; i++) await pad.tap('up');
  fs.rmSync(await step(page, 'a level starts', () => pad.tap('a'), 2, 'dac Trompe.pal within 3000', 500,
    records), { recursive: true });
  await pad.tap('b');
  for (const x of [-1, 1, -0.6, 0.4, -1]) {
    await pad.axis(0, x);
    await sleep(400);
  }
  await pad.axis(0, 0);
  await pad.plug(false);
  await sleep(200);
  await pad.plug(true);
  await pad.axis(0, 1);
  await sleep(400);
  await pad.axis(0, 0);
  await pad.tap('start');
  assert.ok(await page.$eval('#paused', (e) => !e.hidden), 'Start pauses');
  const stopped = (await run(page)).shownUs[0];
  await sleep(400);
  assert.equal((await run(page)).shownUs[0], stopped, 'machine time stands still');
  await pad.tap('start');
  assert.ok(await page.$eval('#paused', (e) => e.hidden), 'Start plays on');
  fs.rmSync(await step(page, 'the table', () => pad.tap('back'), 1,
    ['dac black within 2000', 'dac Trompe.pal within 2000'], 300, records), { recursive: true });
  await pad.tap('y');
  const label = await page.$eval('#padkeys', (e) => (e.hidden ? '' : e.textContent));
  assert.match(label, /\[A\]/, 'the pad keyboard over the picture, A chosen');
  if (screens) await page.screenshot({ path: path.join(screens, 'web-pad-keyboard.png') });
  for (const name of ['right', 'a', 'left', 'a', 'left', 'a']) await pad.tap(name);
  assert.ok(await page.$eval('#padkeys', (e) => e.hidden), 'FIN closes the keyboard');
  await page.waitForFunction(() => window.trompelino.stored > 0, { timeout: 10000 });
  await pastTheFlush(page);
  fs.rmSync(await step(page, 'the menu after the game', () => pad.tap('x'), 1,
    'dac menus.pal within 8000', 300, records), { recursive: true });
  await pad.tap('back');
  await page.waitForFunction(() => window.trompelino.exitCode !== null, { timeout: 20000 });
  assert.equal((await run(page)).exitCode, 0);
  const work = await sameAsRunner(page, 'the closing screen', records);
  const table = fs.readFileSync(path.join(work, 'records.dat'));
  fs.rmSync(work, { recursive: true });
  assert.ok(table.includes(Buffer.from('BA')), 'the name typed with the pad');
  assert.deepEqual(errors, [], 'no error in the browser console');
});
