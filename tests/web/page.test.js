// The web page in headless Chromium and Firefox ESR, played with real input events: the notice, the intro, the
// menu, a game, the high-score table, a reload that still shows the new record, and the closing
// screen. At every screen the canvas must hold the same pixels as trompelino-script shows when
// it is given the same input at the same machine times (one engine, two builds). Any error in
// the browser's console fails the test.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  webDir, dataDir, serve, launch, watchErrors, run, untilMachineMs, untilDelivered, click, sleep,
  sameAsRunner, step, pastTheFlush, throughIntoMenu, downloaded,
} = require('./harness.js');

async function playsTheGame(t, browserKind) {
  const { server, url } = await serve(webDir);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-downloads-'));
  const { browser, close } = await launch(browserKind, { downloads });
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  });
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);

  await page.goto(url);
  let records;

  await t.test('the notice, a key, the logo, the title and the menu', async () => {
    await throughIntoMenu(page);
  });

  await t.test('Pause, the pause button and losing the focus stop machine time; PAUSA shows', async () => {
    const sign = () => page.$eval('#paused', (e) => !e.hidden);
    const clock = async () => (await run(page)).shownUs[0];
    for (const [how, pause, resume] of [
      ['the Pause key', () => page.keyboard.press('Pause'), () => page.keyboard.press('Pause')],
      ['focus lost', () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
        () => click(page, 10, 10)],
      ['the pause button', () => page.click('#pause'), () => page.click('#pause')],
    ]) {
      await pause();
      assert.ok(await sign(), `${how}: PAUSA shown`);
      await sleep(100);
      const stopped = await clock();
      await sleep(400);
      assert.equal(await clock(), stopped, `${how}: machine time stands still`);
      await resume();
      assert.ok(!(await sign()), `${how}: PAUSA gone`);
    }
    const delivered = (await run(page)).delivered.length;
    await sleep(300);
    assert.equal((await run(page)).delivered.length, delivered, 'resuming delivers nothing');
    fs.rmSync(await sameAsRunner(page, 'the menu after the pauses'), { recursive: true });
  });

  await t.test('the browser keeps its keys for closing, reloading and leaving the page', async () => {
    const delivered = (await run(page)).delivered.length;
    const kept = await page.evaluate(() => {
      const cases = [
        { code: 'F5', key: 'F5' },
        { code: 'KeyR', key: 'r', ctrlKey: true },
        { code: 'KeyW', key: 'w', ctrlKey: true },
        { code: 'KeyQ', key: 'q', metaKey: true },
        { code: 'ArrowLeft', key: 'ArrowLeft', altKey: true },
        { code: 'F4', key: 'F4', altKey: true },
        { code: 'F11', key: 'F11' },
        { code: 'F12', key: 'F12' },
      ];
      return cases.filter((c) => {
        const event = new KeyboardEvent('keydown', { ...c, cancelable: true, bubbles: true });
        window.dispatchEvent(event);
        return event.defaultPrevented;
      }).map((c) => c.code);
    });
    assert.deepEqual(kept, [], 'none of them is taken from the browser');
    await sleep(200);
    assert.equal((await run(page)).delivered.length, delivered, 'none of them reaches the game');
  });

  await t.test('Ctrl+F5 downloads the picture as a PNG and the page stays', async () => {
    await page.evaluate(() => { window.notReloaded = true; });
    await page.keyboard.down('Control');
    await page.keyboard.press('F5');
    await page.keyboard.up('Control');
    const png = fs.readFileSync(await downloaded(downloads, 'trompelino-001.png'));
    assert.deepEqual(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.readUInt32BE(16), 320);
    assert.equal(png.readUInt32BE(20), 200);
    assert.ok(await page.evaluate(() => window.notReloaded), 'the page was not reloaded');
  });

  // Headless Firefox denies every request for full screen.
  await t.test('the full-screen button puts the page in full screen and back', {
    skip: browserKind === 'firefox' && 'headless Firefox has no full screen',
  }, async () => {
    const full = () => page.evaluate(() => document.fullscreenElement !== null);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
    assert.ok(await full());
    // Chromium lets the page keep ESC for the game, and the page says how to leave.
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 5000 });
    assert.match(await page.$eval('#notice', (n) => n.textContent), /Mantén pulsada ESC/);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
    fs.rmSync(await sameAsRunner(page, 'the menu after full screen'), { recursive: true });
  });

  await t.test('a game with the paddle following the ball, ended by ESC, into the table', async () => {
    fs.rmSync(await step(page, 'a level starts', () => click(page, 160, 93), 3, 'dac Trompe.pal within 3000', 300),
      { recursive: true });
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Alt');
    await untilDelivered(page, (await run(page)).delivered.length);
    const start = (await run(page)).shownUs[0] / 1000;
    // Past the fifth record (300 points) by then.
    await untilMachineMs(page, start + 50000);
    fs.rmSync(await sameAsRunner(page, 'the ball in flight'), { recursive: true });
    fs.rmSync(await step(page, 'the table', () => page.keyboard.press('Escape'), 1,
      ['dac black within 2000', 'dac Trompe.pal within 2000'], 300), { recursive: true });
    await page.keyboard.type('ana');
    const before = (await run(page)).stored;
    await page.keyboard.press('Enter');
    await page.waitForFunction((n) => window.trompelino.stored > n, { timeout: 10000 }, before);
    await pastTheFlush(page);
    const work = await step(page, 'the menu after the game', () => page.keyboard.press(' '), 1,
      'dac menus.pal within 8000', 300);
    records = fs.readFileSync(path.join(work, 'records.dat'));
    fs.rmSync(work, { recursive: true });
    assert.notDeepEqual(records, fs.readFileSync(path.join(dataDir, 'records.dat')), 'a new record');
  });

  await t.test('after a reload the table still holds the new record', async () => {
    await page.reload();
    await throughIntoMenu(page, records);
    fs.rmSync(await step(page, 'a level starts', () => click(page, 160, 93), 3,
      'dac Trompe.pal within 3000', 300, records), { recursive: true });
    fs.rmSync(await step(page, 'the table after the reload', () => page.keyboard.press('Escape'), 1,
      ['dac black within 2000', 'dac Trompe.pal within 2000'], 300, records), { recursive: true });
  });

  await t.test('the closing screen stays on the page', async () => {
    await pastTheFlush(page);
    await page.keyboard.press('Enter');
    fs.rmSync(await step(page, 'back in the menu', () => page.keyboard.press(' '), 1,
      'dac menus.pal within 8000', 300, records), { recursive: true });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => window.trompelino.exitCode !== null, { timeout: 20000 });
    assert.equal((await run(page)).exitCode, 0);
    fs.rmSync(await sameAsRunner(page, 'the closing screen', records), { recursive: true });
  });

  await t.test('"Jugar otra vez" under the closing screen starts the game again', async () => {
    assert.ok(await page.$eval('#again', (b) => !b.hidden && document.activeElement === b),
      'shown, and Enter presses it');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => window.trompelino && window.trompelino.frames > 0 &&
      window.trompelino.exitCode === null, { timeout: 20000 });
    assert.ok(await page.$eval('#again', (b) => b.hidden));
    await throughIntoMenu(page, records);
  });

  assert.deepEqual(errors, [], 'no error in the browser console');
}

for (const browserKind of ['chromium', 'firefox']) {
  test(`${browserKind}: the page plays the same game as the runner`, (t) => playsTheGame(t, browserKind));
}

test('two copies of the page on one host keep a player\'s folder each', async (t) => {
  const host = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-host-'));
  for (const copy of ['a', 'b']) fs.symlinkSync(path.resolve(webDir), path.join(host, copy));
  const { server, url } = await serve(host);
  const { browser, close } = await launch();
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(host, { recursive: true, force: true });
  });
  const page = (await browser.pages())[0];
  const started = () => page.waitForFunction(() => window.trompelino && window.trompelino.frames > 0,
    { timeout: 10000 });
  const stored = () => page.evaluate(() => {
    const bytes = window.trompelinoPage.playerFile('records.dat');
    return bytes && Array.from(bytes);
  });
  await page.goto(`${url}a/`);
  await started();
  await page.evaluate(() => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', new Uint8Array(45).fill(3));
    window.trompelinoPage.on('stored', resolve);
    Module.storePlayerFolder();
  }));
  await page.goto(`${url}b/`);
  await started();
  assert.equal(await stored(), null, 'the second copy has a folder of its own');
  await page.goto(`${url}a/`);
  await started();
  assert.deepEqual(await stored(), new Array(45).fill(3), 'the first copy kept its own');
});

test('a page whose game cannot be loaded says so', async (t) => {
  const half = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-half-'));
  for (const file of ['index.html', 'page.js', 'page.css', 'touch.js', 'gamepad.js', 'devices.css']) {
    fs.copyFileSync(path.join(webDir, file), path.join(half, file));
  }
  const { server, url } = await serve(half);
  const { browser, close } = await launch();
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(half, { recursive: true, force: true });
  });
  const page = (await browser.pages())[0];
  await page.goto(url);
  await page.waitForFunction(() => !document.getElementById('status').hidden &&
    document.getElementById('status').textContent === 'No se pudo cargar el juego.', { timeout: 10000 });
});
