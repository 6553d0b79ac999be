// The page's board from a score server (web/scores.js), in headless Chromium: with the server's
// address in the page's meta tag, a button beside the others pauses the game and shows the best
// scores the server verified, escaped as text, and says that the page keeps no sessions to send
// yet; closing it plays on. Without an address nothing of it shows.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { webDir, serve, launch, watchErrors, sleep } = require('./harness.js');

const repo = path.resolve(__dirname, '../..');
const native = process.env.TROMPELINO_NATIVE || path.join(repo, 'build/dev');

// A score server of its own, on a free port, with the recorded sessions verified on it.
async function scoreServer(t) {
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
  for (const name of ['castle', 'diamond', 'screens']) {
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

test('the board of a score server, from a button; the game paused meanwhile', async (t) => {
  const address = await scoreServer(t);
  const url = await pageWithServer(t, address);
  const { browser, close } = await launch();
  t.after(close);
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);
  await page.goto(url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 20000 });

  await page.click('#records');
  await page.waitForFunction(() => document.querySelectorAll('#scores tr').length === 3,
    { timeout: 10000 });
  const rows = await page.$$eval('#scores tr',
    (trs) => trs.map((tr) => [...tr.cells].map((td) => td.textContent)));
  assert.deepEqual(rows, [['1', 'DIAMAN', '2420'], ['2', 'CASTIL', '670'], ['3', '', '30']]);
  // TROMPELINO_SHOT=FILE.png keeps a look at it.
  if (process.env.TROMPELINO_SHOT) await page.screenshot({ path: process.env.TROMPELINO_SHOT });
  const said = await page.$eval('#scores', (e) => e.textContent);
  assert.match(said, /solo muestra la tabla/, 'the page says it sends nothing yet');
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
