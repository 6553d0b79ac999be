// Sessions in the page, in Chromium and Firefox ESR: every game recorded as the window records it,
// the session so far at a pause and the whole one at the end downloaded and replayed by the native
// runner to the same end; a session dropped on the page or linked to it replayed in the page, one
// damaged or from another site refused with the reason; a mod dropped as a tar played with a
// table of its own.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {
  webDir, dataDir, serve, launch, watchErrors, run, click, sleep, throughIntoMenu, emptyTable, into,
  intoTheTableAndOut, downloaded,
} = require('./harness.js');

const runner = process.env.TROMPELINO_RUNNER || path.resolve(__dirname, '../../build/dev/trompelino-script');

// The native runner's replay of a session on a fresh copy of the page's data: its status, what it
// printed and the records.dat it ended with.
function replayNatively(session) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-replay-'));
  try {
    fs.cpSync(dataDir, path.join(work, 'data'), { recursive: true });
    fs.writeFileSync(path.join(work, 'page.rec'), session);
    const done = spawnSync(runner, ['--data', 'data', '--replay', 'page.rec', '--records', 'ended.dat'], {
      cwd: work, encoding: 'utf8',
    });
    const records = fs.existsSync(path.join(work, 'ended.dat')) ? fs.readFileSync(path.join(work, 'ended.dat')) : null;
    return { status: done.status, out: done.stdout, err: done.stderr, records };
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
}

// A file dropped on the page, as a person drops it from a file manager.
function drop(page, name, bytes) {
  return page.evaluate((fileName, data) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(data)], fileName));
    window.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, name, [...bytes]);
}

// The page started again on a player's folder whose table any game makes.
async function seeded(page) {
  await started(page);
  await page.evaluate((bytes) => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', Uint8Array.from(bytes));
    Module.FS.syncfs(false, resolve);
  }), [...emptyTable()]);
  await page.reload();
  await started(page);
}

const started = (page) => page.waitForFunction(() => window.trompelino && window.trompelino.frames > 0,
  { timeout: 20000 });
// What became of the page's replay. Headless Firefox may start a page without the focus, which
// pauses it: a click on the picture plays on, as a player's would.
async function replayed(page) {
  for (let i = 0; i < 120; i++) {
    const verdict = await page.evaluate(() => window.trompelino && window.trompelino.replayed);
    if (verdict) return verdict;
    if (await page.evaluate(() => window.trompelinoPage && window.trompelinoPage.isPaused())) {
      await click(page, 160, 100);
    }
    await sleep(1000);
  }
  const state = await page.evaluate(() => JSON.stringify({ shown: window.trompelino.shownUs,
    status: document.getElementById('status').textContent }));
  throw new Error(`no end of the replay: ${state}`);
}

async function startBrowser(t, browserKind) {
  // The page and, beside it, a folder of sessions the page may link to.
  const host = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-host-'));
  fs.symlinkSync(path.resolve(webDir), path.join(host, 'game'));
  fs.mkdirSync(path.join(host, 'sessions'));
  const { server, url } = await serve(host);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-downloads-'));
  const { browser, close } = await launch(browserKind, { downloads });
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(host, { recursive: true, force: true });
    fs.rmSync(downloads, { recursive: true, force: true });
  });
  const page = (await browser.pages())[0];
  return { page, url: `${url}game/`, sessions: path.join(host, 'sessions'), site: url, downloads, errors: watchErrors(page) };
}

async function sessionsInThePage(t, browserKind) {
  const { page, url, sessions, site, downloads, errors } = await startBrowser(t, browserKind);
  await page.goto(url);
  await seeded(page);
  const records = emptyTable();
  let atThePause;
  let whole;

  await t.test('a pause in a game gives the session so far, which the runner replays to the pause', async () => {
    await throughIntoMenu(page, records);
    await into(page, () => click(page, 160, 93), 3, 'dac Trompe.pal within 3000', records);
    await sleep(1000);
    assert.equal(await page.evaluate(() => window.trompelinoPage.lastSession()), null, 'none before');
    await page.click('#pause');
    await page.waitForFunction(() => window.trompelinoPage.lastSession() !== null, { timeout: 10000 });
    atThePause = await page.evaluate(() => window.trompelinoPage.lastSession());
    assert.match(atThePause, /^trompelino-session 2\nprogram 1\.0\n/);
    assert.match(atThePause, /\nfolder \/player\nfolder \/trompelino\n/);
    assert.match(atThePause, /\n\d+(\+\d+)? end closed\noutcome \d+ [-\d,]+ [0-9a-f]{64}\n$/);
    const replay = replayNatively(atThePause);
    assert.equal(replay.status, 0, replay.err);
    assert.match(replay.out, /^stopped \d+$/m);
    await page.click('#pause');
    assert.equal(await page.evaluate(() => window.trompelinoPage.lastSession()), null, 'none once it plays on');
  });

  await t.test('the whole session, downloaded at the end, replays natively to the same end and table', async () => {
    whole = await intoTheTableAndOut(page, 'ana', records);
    assert.ok(whole.startsWith(atThePause.slice(0, atThePause.indexOf('\ne '))), 'the same header');
    assert.match(whole, /\n\d+(\+\d+)? end exit 0\noutcome \d+ \d+ [0-9a-f]{64}\n$/);
    assert.match(whole, /^e /m, 'with its events');
    await page.click('#session');
    assert.equal(fs.readFileSync(await downloaded(downloads, 'trompelino-partida.rec')).toString(), whole, 'the button downloads it');
    const replay = replayNatively(whole);
    assert.equal(replay.status, 0, replay.err);
    assert.match(replay.out, /^exit 0$/m);
    const table = await page.evaluate(() => Array.from(window.trompelinoPage.playerFile('records.dat')));
    assert.deepEqual([...replay.records], table, 'the runner ends with the page\'s records.dat');
  });

  await t.test('after a reload the last session is still there, until the next game ends', async () => {
    await page.reload();
    await started(page);
    assert.equal(await page.evaluate(() => window.trompelinoPage.lastSession()), whole);
  });

  await t.test('a session dropped on the page is replayed in it to its end', async () => {
    await drop(page, 'partida.rec', Buffer.from(atThePause));
    await page.waitForNavigation({ timeout: 20000 }).catch(() => {});
    await started(page);
    assert.equal(await page.$eval('#playing', (p) => !p.hidden && p.textContent), 'REPETICIÓN');
    const verdict = await replayed(page);
    assert.equal(verdict.verdict, 'same', verdict.why);
    assert.match(await page.$eval('#notice', (n) => n.textContent), /la misma partida/);
    await page.screenshot({ path: path.join(os.tmpdir(), `trompelino-${browserKind}-replayed.png`) });
    fs.rmSync(path.join(os.tmpdir(), `trompelino-${browserKind}-replayed.png`), { force: true });
    // Replaying kept nothing: the player's last game is still the last session.
    assert.equal(await page.evaluate(() => window.trompelinoPage.lastSession()), whole);
  });

  await t.test('?session= replays a session of the same site; one damaged or elsewhere is refused', async () => {
    fs.writeFileSync(path.join(sessions, 'corta.rec'), atThePause);
    const lines = atThePause.split('\n');
    lines[2] = 'heap lots';
    fs.writeFileSync(path.join(sessions, 'rota.rec'), lines.join('\n'));
    await page.goto(`${url}?session=../sessions/corta.rec`);
    assert.equal((await replayed(page)).verdict, 'same');
    await page.goto(`${url}?session=../sessions/rota.rec`);
    const refused = await replayed(page);
    assert.equal(refused.verdict, 'refused');
    assert.match(refused.why, /sesion\.rec:3: /, 'the damaged line is named');
    assert.match(await page.$eval('#status', (s) => !s.hidden && s.textContent), /No se puede repetir esta sesión: .*:3: /);
    const elsewhere = site.replace('127.0.0.1', 'localhost');
    await page.goto(`${url}?session=${encodeURIComponent(`${elsewhere}sessions/corta.rec`)}`);
    await page.waitForFunction(() => /solo se repiten sesiones de este mismo sitio/.test(
      document.getElementById('status').textContent), { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.trompelino.frames), 0, 'nothing of it played');
  });

  assert.deepEqual(errors.filter((e) => !/the server responded with a status of 404/.test(e)), [],
    'no error in the browser console');
}

for (const browserKind of ['chromium', 'firefox']) {
  test(`${browserKind}: the page records, downloads and replays sessions`, (t) => sessionsInThePage(t, browserKind));
}

test('a mod dropped as a tar is played with a table of its own', async (t) => {
  const { page, url, errors } = await startBrowser(t, 'chromium');
  const mod = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-mod-'));
  t.after(() => fs.rmSync(mod, { recursive: true, force: true }));
  fs.mkdirSync(path.join(mod, 'vacia'));
  fs.writeFileSync(path.join(mod, 'vacia', 'records.dat'), emptyTable());
  fs.copyFileSync(path.join(dataDir, 'fases.txt'), path.join(mod, 'vacia', 'fases.txt'));
  execFileSync('tar', ['-cf', 'vacia.tar', 'vacia'], { cwd: mod });

  await page.goto(url);
  await started(page);
  const before = await page.evaluate(() => Array.from(window.trompelinoPage.playerFile('records.dat') || []));
  await drop(page, 'vacia.tar', fs.readFileSync(path.join(mod, 'vacia.tar')));
  await page.waitForNavigation({ timeout: 20000 }).catch(() => {});
  await started(page);
  assert.equal(await page.$eval('#playing', (p) => !p.hidden && p.textContent), 'MOD vacia');
  await throughIntoMenu(page, emptyTable());
  await click(page, 160, 93);
  await sleep(2000);
  await page.keyboard.press('Escape');
  await sleep(2500);
  await page.keyboard.type('mod');
  const stored = (await run(page)).stored;
  await page.keyboard.press('Enter');
  await page.waitForFunction((n) => window.trompelino.stored > n, { timeout: 10000 }, stored);
  // Kept by the mod's name and the digest of its files, as the window keeps it.
  const kept = await page.evaluate(() => Module.FS.readdir('/player/scores').filter((n) => !n.startsWith('.')));
  assert.equal(kept.length, 1);
  assert.match(kept[0], /^vacia-[0-9a-f]{12}$/);
  const table = await page.evaluate((key) => Array.from(window.trompelinoPage.playerFile(`scores/${key}/records.dat`)),
    kept[0]);
  assert.notDeepEqual(table, [...emptyTable()], 'the mod\'s table has the new record');
  assert.match(Buffer.from(table).toString('latin1'), /MOD/);
  assert.deepEqual(await page.evaluate(() => Array.from(window.trompelinoPage.playerFile('records.dat') || [])),
    before, 'the game\'s own table is untouched');
  await page.click('#pause');
  await page.waitForFunction(() => window.trompelinoPage.lastSession() !== null, { timeout: 10000 });
  const session = await page.evaluate(() => window.trompelinoPage.lastSession());
  assert.ok(session.includes(`\nfolder /player/scores/${kept[0]}\nfolder /mod/vacia\nfolder /trompelino\nmod /mod/vacia\n`),
    'the session names the mod and its folders');

  // Tars that are neither a copy of the player's folder nor a mod, and names the game cannot have.
  for (const [what, files, reason] of [
    ['a path out of the folder', { '../fuera.txt': 'x' }, /un mod es una sola carpeta|no es un nombre/],
    ['a hidden name', { '.oculto': 'x' }, /no es un nombre de fichero del juego/],
  ]) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-bad-mod-'));
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(dir, path.basename(name)), text);
    const names = Object.keys(files).map((name) => (name.startsWith('../') ? path.basename(name) : name));
    execFileSync('tar', ['-cf', 'malo.tar', ...names, ...(what === 'a path out of the folder'
      ? ['--transform', 's,^,../,'] : [])], { cwd: dir });
    await drop(page, 'malo.tar', fs.readFileSync(path.join(dir, 'malo.tar')));
    fs.rmSync(dir, { recursive: true, force: true });
    await page.waitForFunction(() => /No se puede usar/.test(document.getElementById('notice').textContent),
      { timeout: 5000 });
    assert.match(await page.$eval('#notice', (n) => n.textContent), reason, what);
    await page.evaluate(() => { document.getElementById('notice').textContent = ''; });
  }
  assert.deepEqual(errors, [], 'no error in the browser console');
});
