// The page's board from a score server (web/scores.js), in headless Chromium and Firefox ESR:
// with the server's address in the page's meta tag, a button beside the others pauses the game
// and shows the best scores the server verified, escaped as text, with the offer to send the
// game so far; closing it plays on. A whole game played in the page, sent, is verified by the
// server and marked on the board; a session refused says why. On a phone the touch panel has the
// button. Without an address nothing of it shows.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  webDir, serve, launch, watchErrors, sleep, click, throughIntoMenu, emptyTable, into,
  intoTheTableAndOut,
} = require('./harness.js');

const repo = path.resolve(__dirname, '../..');
const native = process.env.TROMPELINO_NATIVE || path.join(repo, 'build/dev');

// A score server of its own, on a free port, with these recorded sessions verified on it.
async function scoreServer(t, verified = ['castle', 'diamond', 'screens']) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-scores-web-'));
  fs.mkdirSync(path.join(work, 'tmp'));
  const portFile = path.join(work, 'port');
  const server = spawn(path.join(native, 'trompelino-scores'), [
    '--db', path.join(work, 'scores.db'), '--port', '0', '--port-file', portFile,
    '--no-installed', '--data', path.join(native, 'data'), '--submissions', '100',
    '--requests', '100000',
  ], { env: { ...process.env, TMPDIR: path.join(work, 'tmp') }, stdio: 'ignore' });
  t.after(async () => {
    const ended = new Promise((resolve) => server.once('exit', resolve));
    server.kill('SIGTERM');
    await ended;
    assert.deepEqual(fs.readdirSync(path.join(work, 'tmp')), [], 'the server left nothing');
    fs.rmSync(work, { recursive: true, force: true });
  });
  while (!fs.existsSync(portFile)) await sleep(20);
  const url = `http://127.0.0.1:${fs.readFileSync(portFile, 'utf8').trim()}`;
  for (const name of verified) {
    const body = fs.readFileSync(path.join(repo, 'tests/sessions', `${name}.rec`));
    const { id } = await (await fetch(`${url}/sessions`, { method: 'POST', body })).json();
    for (;;) {
      const { state } = await (await fetch(`${url}/sessions/${id}/verdict`)).json();
      if (state === 'verified') break;
      assert.notEqual(state, 'refused', name);
      await sleep(50);
    }
  }
  return url;
}

// The page as built, with the score server's address put in.
async function pageWithServer(t, address) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-page-scores-'));
  fs.cpSync(webDir, copy, { recursive: true });
  for (const f of fs.readdirSync(copy)) if (/\.(gz|br)$/.test(f)) fs.rmSync(path.join(copy, f));
  const index = path.join(copy, 'index.html');
  const html = fs.readFileSync(index, 'utf8');
  assert.match(html, /<meta name="trompelino-scores" content="">/);
  fs.writeFileSync(index, html.replace('name="trompelino-scores" content=""',
    `name="trompelino-scores" content="${address}"`));
  const { server, url } = await serve(copy);
  t.after(() => {
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  });
  return url;
}

// The page at url in a browser of its own, once it shows its first picture.
async function openPage(t, url, browserKind = 'chromium', viewport = null) {
  const { browser, close } = await launch(browserKind);
  t.after(close);
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);
  if (viewport) await page.setViewport(viewport);
  await page.goto(url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 20000 });
  return { page, errors };
}

for (const browserKind of ['chromium', 'firefox']) test(`${browserKind}: the board of a score server, from a button; the game paused meanwhile`, async (t) => {
  const address = await scoreServer(t);
  const url = await pageWithServer(t, address);
  const { page, errors } = await openPage(t, url, browserKind);

  await page.click('#records');
  await page.waitForFunction(() => document.querySelectorAll('#scores tr').length === 3,
    { timeout: 10000 });
  const rows = await page.$$eval('#scores tr',
    (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  assert.deepEqual(rows, [['1', 'DIAMAN', '2420'], ['2', 'CASTIL', '670'], ['3', '', '30']]);
  // TROMPELINO_SHOT=FILE.png keeps a look at it.
  if (process.env.TROMPELINO_SHOT && browserKind === 'chromium') {
    await page.screenshot({ path: process.env.TROMPELINO_SHOT });
  }
  // Paused by the board, the page has the game so far to send.
  await page.waitForFunction(() => [...document.querySelectorAll('#scores button')]
    .some((b) => b.textContent === 'Enviar la última partida'), { timeout: 10000 });
  assert.ok(await page.evaluate(() => window.trompelinoPage.isPaused()), 'the game is paused');
  const clock = (await page.evaluate(() => window.trompelino.shownUs))[0];
  await sleep(300);
  assert.equal((await page.evaluate(() => window.trompelino.shownUs))[0], clock,
    'machine time stands still behind the board');

  await page.evaluate(() => [...document.querySelectorAll('#scores button')]
    .find((b) => b.textContent === 'Cerrar').click());
  assert.ok(await page.$eval('#scores', (e) => e.hidden), 'the board is closed');
  assert.ok(!(await page.evaluate(() => window.trompelinoPage.isPaused())), 'the game plays on');
  assert.deepEqual(errors, [], 'no error in the browser console');
});

// A whole game played in the page, to its name in the table and the program's end; its session
// sent from the board's panel, verified by the server's replay and marked on the board.
for (const browserKind of ['chromium', 'firefox']) test(`${browserKind}: a game played in the page, sent, verified and on the board`, async (t) => {
  const address = await scoreServer(t, ['diamond', 'screens']);
  const url = await pageWithServer(t, address);
  const { page, errors } = await openPage(t, url, browserKind);
  const records = emptyTable();
  await page.evaluate((bytes) => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', Uint8Array.from(bytes));
    Module.FS.syncfs(false, resolve);
  }), [...records]);
  await page.reload();
  await throughIntoMenu(page, records);
  await into(page, () => click(page, 160, 93), 3, 'dac Trompe.pal within 3000', records);
  const session = await intoTheTableAndOut(page, 'ana', records);
  assert.equal((await fetch(`${address}/sessions/3`)).status, 404, 'nothing sent unasked');

  await page.click('#records');
  await page.waitForFunction(() => [...document.querySelectorAll('#scores button')]
    .some((b) => b.textContent === 'Enviar la última partida'), { timeout: 10000 });
  await page.evaluate(() => [...document.querySelectorAll('#scores button')]
    .find((b) => b.textContent === 'Enviar la última partida').click());
  await page.waitForFunction(() => document.querySelectorAll('#scores tr.mine').length === 1,
    { timeout: 60000 });
  assert.match(await page.$eval('#scores', (e) => e.textContent), /Comprobada: 0 ANA\./);
  const rows = await page.$$eval('#scores tr', (trs) => trs.map((tr) =>
    [...tr.cells].map((td) => td.textContent).concat(tr.className === 'mine' ? ['mine'] : [])));
  assert.deepEqual(rows, [['1', 'DIAMAN', '2420'], ['2', '', '30'], ['3', 'ANA', '0', 'mine']]);
  const sent = Buffer.from(await (await fetch(`${address}/sessions/3`)).arrayBuffer()).toString('latin1');
  assert.equal(sent, session, 'the page\'s session as it kept it');
  assert.deepEqual(errors, [], 'no error in the browser console');
});

// The page's last session sent when the player presses the button, and only then: verified by
// the server, its game marked on the board; a session the server refuses says why.
for (const browserKind of ['chromium', 'firefox']) test(`${browserKind}: the last game sent, verified and on the board`, async (t) => {
  const address = await scoreServer(t, ['diamond', 'screens']);
  const url = await pageWithServer(t, address);
  const { page, errors } = await openPage(t, url, browserKind);
  const castle = fs.readFileSync(path.join(repo, 'tests/sessions/castle.rec'), 'latin1');
  await page.evaluate((text) => {
    window.trompelinoPage.lastSession = async () => Uint8Array.from(text, (c) => c.charCodeAt(0));
  }, castle);
  const texts = () => page.$eval('#scores', (e) => e.textContent);
  const rows = () => page.$$eval('#scores tr', (trs) => trs.map((tr) =>
    [...tr.cells].map((td) => td.textContent).concat(tr.className === 'mine' ? ['mine'] : [])));
  const press = (label) => page.evaluate((text) => [...document.querySelectorAll('#scores button')]
    .find((b) => b.textContent === text).click(), label);

  await page.click('#records');
  await page.waitForFunction(() => [...document.querySelectorAll('#scores button')]
    .some((b) => b.textContent === 'Enviar la última partida'), { timeout: 10000 });
  assert.deepEqual(await rows(), [['1', 'DIAMAN', '2420'], ['2', '', '30']]);
  assert.equal((await fetch(`${address}/sessions/3`)).status, 404, 'nothing sent unasked');

  await press('Enviar la última partida');
  await page.waitForFunction(() => /Comprobada/.test(document.getElementById('scores').textContent),
    { timeout: 30000 });
  assert.match(await texts(), /Comprobada: 670 CASTIL\./);
  await page.waitForFunction(() => document.querySelectorAll('#scores tr').length === 3);
  assert.deepEqual(await rows(), [['1', 'DIAMAN', '2420'], ['2', 'CASTIL', '670', 'mine'], ['3', '', '30']]);
  if (process.env.TROMPELINO_SHOT && browserKind === 'chromium') {
    await page.screenshot({ path: process.env.TROMPELINO_SHOT.replace(/\.png$/, '-sent.png') });
  }
  const verdict = await (await fetch(`${address}/sessions/3/verdict`)).json();
  assert.equal(verdict.state, 'verified');
  assert.deepEqual(verdict.games.map((g) => g.score), [670]);
  assert.equal(Buffer.from(await (await fetch(`${address}/sessions/3`)).arrayBuffer()).toString('latin1'),
    castle, 'the bytes as the page kept them');

  // Closed and opened again, the panel still says what became of it; sent again, it is the same.
  await press('Cerrar');
  await page.click('#records');
  await page.waitForFunction(() => /Comprobada: 670 CASTIL/.test(document.getElementById('scores').textContent)
    && document.querySelectorAll('#scores tr.mine').length === 1, { timeout: 10000 });

  // One the server refuses: the end of its last line moved later.
  const lines = castle.split('\n');
  const last = lines.length - 2;
  lines[last] = lines[last].replace(/\d+/, (n) => String(Number(n) + 5000000));
  await page.evaluate((text) => {
    window.trompelinoPage.lastSession = async () => text;
  }, lines.join('\n'));
  await press('Cerrar');
  await page.click('#records');
  await page.waitForFunction(() => [...document.querySelectorAll('#scores button')]
    .some((b) => b.textContent === 'Enviar la última partida'), { timeout: 10000 });
  await press('Enviar la última partida');
  await page.waitForFunction(() => /Rechazada/.test(document.getElementById('scores').textContent),
    { timeout: 30000 });
  assert.match(await texts(), /Rechazada: .*not as when it was recorded/);
  assert.deepEqual(errors, [], 'no error in the browser console');
});

// A phone upright, its touch screen emulated: the corner's buttons are hidden there, so the
// touch panel has RECORDS; a tap on it shows the board over the whole screen and is no click for
// the game; a tap on Cerrar plays on.
test('the board from the touch panel on a phone', async (t) => {
  const address = await scoreServer(t);
  const url = await pageWithServer(t, address);
  const { page, errors } = await openPage(t, url, 'chromium',
    { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
  assert.ok(await page.evaluate(() => document.documentElement.classList.contains('touch')));
  assert.equal(await page.$eval('#records', (b) => b.offsetParent), null, 'the corner button is hidden');
  const place = (selector, text) => page.evaluate((sel, label) => {
    const b = [...document.querySelectorAll(sel)].find((e) => e.textContent === label);
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, height: r.height,
      inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight };
  }, selector, text);
  const button = await place('#touch button', 'RECORDS');
  assert.ok(button.inside && button.width >= 44 && button.height >= 44, 'a button for a thumb');

  const before = (await page.evaluate(() => window.trompelino.delivered)).length;
  await page.touchscreen.tap(button.x, button.y);
  await page.waitForFunction(() => document.querySelectorAll('#scores tr').length === 3,
    { timeout: 10000 });
  assert.ok(await page.evaluate(() => window.trompelinoPage.isPaused()), 'the game is paused');
  assert.equal((await page.evaluate(() => window.trompelino.delivered)).length, before,
    'the tap went to no game');
  const board = await page.$eval('#scores', (e) => JSON.parse(JSON.stringify(e.getBoundingClientRect())));
  assert.ok(board.width >= 390 * 0.9 && board.height >= 844 * 0.9, 'the board over the screen');
  if (process.env.TROMPELINO_SHOT) {
    await page.screenshot({ path: process.env.TROMPELINO_SHOT.replace(/\.png$/, '-phone.png') });
  }
  const closing = await place('#scores button', 'Cerrar');
  assert.ok(closing.inside && closing.height >= 44, 'Cerrar within reach');
  await page.touchscreen.tap(closing.x, closing.y);
  await page.waitForFunction(() => document.getElementById('scores').hidden);
  assert.ok(!(await page.evaluate(() => window.trompelinoPage.isPaused())), 'the game plays on');
  assert.deepEqual(errors, [], 'no error in the browser console');
});

test('without a server address the page has no board and asks no one', async (t) => {
  const { server, url } = await serve(webDir);
  const { browser, close } = await launch();
  t.after(async () => {
    await close();
    server.close();
  });
  const page = (await browser.pages())[0];
  const asked = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(url)) asked.push(request.url());
  });
  await page.goto(url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 20000 });
  assert.equal(await page.$('#records'), null, 'no board button');
  assert.deepEqual(asked, [], 'nothing fetched from elsewhere');
});
