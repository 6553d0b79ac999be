// The player's folder in the browser: taken out as one tar file and brought back, and a stored
// folder the game cannot use (damaged or hostile) said on the page, with a way to start afresh
// that first downloads a copy of it.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { webDir, dataDir, serve, launch, watchErrors, downloaded } = require('./harness.js');

// The window program of the native build the runner comes from.
const windowProgram = path.join(path.dirname(process.env.TROMPELINO_RUNNER ||
  path.resolve(__dirname, '../../build/dev/trompelino-script')), 'trompelino');

async function startBrowser(t) {
  const { server, url } = await serve(webDir);
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-downloads-'));
  const { browser, close } = await launch('chromium', { downloads });
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(downloads, { recursive: true, force: true });
  });
  const page = (await browser.pages())[0];
  return { page, url, downloads, errors: watchErrors(page) };
}

const started = (page) => page.waitForFunction(() => window.trompelino && window.trompelino.frames > 0,
  { timeout: 20000 });

// The bytes of one file of a tar, as GNU tar reads it.
const fromTar = (tar, name) => execFileSync('tar', ['-xOf', tar, name], { maxBuffer: 64 << 20 });

// Puts an entry into the page's stored folder, as the file system would (or would never) store it.
function storeEntry(page, key, value) {
  return page.evaluate((key, value) => new Promise((resolve, reject) => {
    const revive = (v) => {
      if (v && v.date !== undefined) v.timestamp = v.date === 'now' ? new Date() : v.date;
      if (v && v.size !== undefined) v.contents = new Uint8Array(v.size).fill(v.fill || 0);
      delete v?.date;
      delete v?.size;
      delete v?.fill;
      return v;
    };
    const request = indexedDB.open(window.trompelinoPage.folderName, 21);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      transaction.objectStore('FILE_DATA').put(revive(value), key);
      transaction.oncomplete = () => {
        db.close();
        resolve();
      };
      transaction.onerror = () => reject(transaction.error);
    };
    request.onerror = () => reject(request.error);
  }), key, value);
}

test('a stored folder the game cannot use is said, and reset with a copy kept', async (t) => {
  const { page, url, downloads, errors } = await startBrowser(t);
  const file = 0o100644;
  const records = '/player/records.dat';
  for (const [what, key, value, said, kept] of [
    ['a time that is not a date', records, { date: 'ayer', mode: file, size: 45, fill: 7 },
      'records.dat no tiene una fecha válida', 45],
    ['a table of 1 byte', records, { date: 'now', mode: file, size: 1, fill: 7 },
      'records.dat tiene 1 byte, y la tabla ocupa 45', 1],
    ['an empty entry', records, {}, 'records.dat está vacía', null],
    ['a folder in its place', records, { date: 'now', mode: 0o40755 }, 'records.dat es una carpeta', null],
    ['a table of 20 MB', records, { date: 'now', mode: file, size: 20 << 20, fill: 7 },
      'records.dat ocupa 20.0 MB: no es una tabla de récords', 20 << 20],
    ['a name outside the folder', '/player/../etc/passwd', { date: 'now', mode: file, size: 3 },
      'una entrada con un nombre que no es de un fichero', null],
  ]) {
    await t.test(what, async () => {
      await page.goto(url);
      await started(page);
      await storeEntry(page, key, value);
      await page.reload();
      await page.waitForFunction(() => !document.getElementById('damaged').hidden, { timeout: 20000 });
      const text = await page.$eval('#damaged .why', (e) => e.textContent);
      assert.ok(text.includes(said), `${what}: "${text}"`);
      assert.equal(await page.evaluate(() => window.trompelino.frames), 0, 'the game waits');
      await page.click('#reset');
      const copy = await downloaded(downloads, 'trompelino-jugador-antes.tar');
      if (kept !== null) {
        const bytes = fromTar(copy, 'records.dat');
        assert.equal(bytes.length, kept, 'the copy holds the table as it was');
        assert.ok(bytes.every((b) => b === 7));
      }
      fs.rmSync(copy);
      await started(page);
      assert.equal(await page.evaluate(() => window.trompelinoPage.playerFile('records.dat')), null,
        'the game starts on its own table');
      await page.reload();
      await started(page);
      assert.ok(await page.$eval('#damaged', (e) => e.hidden), 'and stays sound');
    });
  }
  assert.deepEqual(errors, []);
});

test('the player\'s folder goes out as one tar file and comes back', async (t) => {
  const { page, url, downloads, errors } = await startBrowser(t);
  await page.goto(url);
  await started(page);
  const table = fs.readFileSync(path.join(dataDir, 'records.dat'));
  const mine = Buffer.from(table);
  mine.write('ANA\0\0\0', 0, 'latin1');
  await page.evaluate((bytes) => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', new Uint8Array(bytes));
    window.trompelinoPage.on('stored', resolve);
    Module.storePlayerFolder();
  }), [...mine]);

  await page.click('#export');
  const tar = await downloaded(downloads, 'trompelino-jugador.tar');
  // The table, and the session of the game being played.
  assert.deepEqual(execFileSync('tar', ['-tf', tar], { encoding: 'utf8' }), 'last-session.rec\nrecords.dat\n');
  assert.deepEqual(fromTar(tar, 'records.dat'), mine, 'GNU tar reads it');

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-folder-'));
  t.after(() => fs.rmSync(work, { recursive: true, force: true }));

  // Into the installed game's folder and back out of it: the same table, byte for byte.
  const installed = path.join(work, 'installed');
  fs.mkdirSync(installed);
  execFileSync(windowProgram, ['--data', installed, '--import', tar]);
  assert.deepEqual(fs.readFileSync(path.join(installed, 'records.dat')), mine, 'the window took it');
  fs.rmSync(tar);
  const back = path.join(work, 'back.tar');
  execFileSync(windowProgram, ['--data', installed, '--export', back]);
  fs.writeFileSync(path.join(installed, 'records.dat'), table);
  await page.evaluate(() => new Promise((resolve) => {
    Module.FS.writeFile('/player/records.dat', new Uint8Array(45));
    window.trompelinoPage.on('stored', resolve);
    Module.storePlayerFolder();
  }));
  const fromWindow = page.waitForFileChooser();
  await page.click('#import');
  await (await fromWindow).accept([back]);
  await page.waitForNavigation({ timeout: 20000 });
  await started(page);
  assert.deepEqual(Buffer.from(await page.evaluate(() => [...window.trompelinoPage.playerFile('records.dat')])),
    mine, 'and back in the page');

  // A folder from elsewhere, made by GNU tar, takes the place of the page's.
  const other = Buffer.from(table);
  other.write('LUIS\0\0', 0, 'latin1');
  fs.mkdirSync(path.join(work, 'in/screenshots'), { recursive: true });
  fs.writeFileSync(path.join(work, 'in/records.dat'), other);
  fs.writeFileSync(path.join(work, 'in/screenshots/trompelino-001.png'), 'png');
  execFileSync('tar', ['--format=ustar', '-cf', path.join(work, 'other.tar'), '-C', path.join(work, 'in'), '.']);
  const chooser = page.waitForFileChooser();
  await page.click('#import');
  await (await chooser).accept([path.join(work, 'other.tar')]);
  await page.waitForNavigation({ timeout: 20000 });
  await started(page);
  assert.deepEqual(Buffer.from(await page.evaluate(() => [...window.trompelinoPage.playerFile('records.dat')])),
    other);
  assert.deepEqual(await page.evaluate(() => [...window.trompelinoPage.playerFile('screenshots/trompelino-001.png')]),
    [...Buffer.from('png')]);

  // What the page refuses, and says: the folder stays as it was.
  fs.symlinkSync('/etc/passwd', path.join(work, 'in/link'));
  fs.writeFileSync(path.join(work, 'in/fases.txt'), 'a level');
  for (const [what, make, said] of [
    ['a link', ['--format=ustar', '-cf', 'bad.tar', '-C', 'in', 'records.dat', 'link'], 'link no es un fichero normal'],
    ['a short table', null, 'records.dat tiene 9 bytes'],
    ['a file that is not the player\'s', ['--format=ustar', '-cf', 'bad.tar', '-C', 'in', 'records.dat', 'fases.txt'],
      'fases.txt no es un fichero del jugador'],
    ['not a tar', null, 'no es un fichero tar'],
  ]) {
    const bad = path.join(work, 'bad.tar');
    if (what === 'a short table') {
      fs.writeFileSync(path.join(work, 'records.dat'), other.subarray(0, 9));
      execFileSync('tar', ['--format=ustar', '-cf', bad, '-C', work, 'records.dat']);
    } else if (what === 'not a tar') {
      fs.writeFileSync(bad, Buffer.alloc(2048, 1));
    } else {
      execFileSync('tar', make, { cwd: work });
    }
    const chosen = page.waitForFileChooser();
    await page.click('#import');
    await (await chosen).accept([bad]);
    await page.waitForFunction(() => !document.getElementById('notice').hidden, { timeout: 5000 });
    assert.ok((await page.$eval('#notice', (e) => e.textContent)).includes(said), what);
    assert.deepEqual(Buffer.from(await page.evaluate(() => [...window.trompelinoPage.playerFile('records.dat')])),
      other, `${what}: the folder as it was`);
  }
  assert.deepEqual(errors, []);
});
