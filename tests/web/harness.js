// What the browser tests and the benchmark share: build/web served on a loopback port, Debian's
// Chromium, headless, with a fresh profile, driven through the DevTools protocol, and the runner
// given the input the page delivered.
//
// TROMPELINO_WEB (build/web), TROMPELINO_WEB_DATA (build/wasm/data: the page's data files),
// TROMPELINO_RUNNER (build/dev/trompelino-script) and CHROMIUM (chromium on PATH) say where
// things are.
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const puppeteer = require('puppeteer-core');

const repo = path.resolve(__dirname, '../..');
const webDir = process.env.TROMPELINO_WEB || path.join(repo, 'build/web');
const dataDir = process.env.TROMPELINO_WEB_DATA || path.join(repo, 'build/wasm/data');
const runner = process.env.TROMPELINO_RUNNER || path.join(repo, 'build/dev/trompelino-script');

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

// Serves the files of one folder, compressed as a static host would; never a path outside it.
function serve(folder) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? `${name}index.html` : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const body = fs.readFileSync(file);
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-store',
      ...(gzip ? { 'Content-Encoding': 'gzip' } : {}),
    });
    response.end(gzip ? zlib.gzipSync(body) : body);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (tools/setup installs it)');
}

// Debian's Firefox ESR, headless, with a fresh profile, driven through WebDriver BiDi.
async function launchFirefox(downloads) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-firefox-'));
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr',
    headless: true,
    userDataDir: profile,
    defaultViewport: { width: 960, height: 720 },
    extraPrefsFirefox: downloads ? {
      'browser.download.folderList': 2,
      'browser.download.dir': downloads,
      'browser.download.useDownloadDir': true,
      'browser.download.always_ask_before_handling_new_types': false,
      'browser.download.start_downloads_in_tmp_dir': false,
    } : {},
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// kind: 'chromium' or 'firefox'; downloads: the folder that takes what the page downloads.
async function launch(kind = 'chromium', { downloads } = {}) {
  if (kind === 'firefox') return launchFirefox(downloads);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-chromium-'));
  const args = [
    '--headless',
    '--disable-gpu',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${profile}`,
    '--window-size=960,720',
  ];
  // Chromium's sandbox refuses to run as root; a user's browser keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    pipe: true,
    ignoreDefaultArgs: true,
    args: [...args, '--remote-debugging-pipe', 'about:blank'],
    defaultViewport: { width: 960, height: 720 },
  });
  if (downloads) {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  }
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// Every error the page writes to its console, or throws.
function watchErrors(page) {
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  return errors;
}

// The runner's script for what the page delivered: each event at its machine time.
function scriptOf(delivered) {
  const lines = [];
  let now = 0;
  let buttons = 0;
  for (const [kind, a, b, us] of delivered) {
    assert.equal(us % 1000, 0, 'input goes in on whole milliseconds');
    if (us > now) lines.push(`wait ${(us - now) / 1000}`);
    now = us;
    if (kind === 0) {
      lines.push(`key code:${a}:${b}`);
    } else if (kind === 1) {
      lines.push(`move ${a} ${b}`);
    } else {
      for (const [bit, name] of [[1, 'left'], [2, 'right']]) {
        if ((a & bit) !== (buttons & bit)) lines.push(`${a & bit ? 'press' : 'release'} ${name}`);
      }
      buttons = a;
    }
  }
  return { lines, now };
}

// Runs the runner on a fresh copy of the page's data (records.dat replaced when given) and
// returns its standard output and the folder it ran in.
function runRunner(lines, records, options = []) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-web-'));
  fs.cpSync(dataDir, work, { recursive: true });
  if (records) fs.writeFileSync(path.join(work, 'records.dat'), records);
  fs.writeFileSync(path.join(work, 'run.script'), lines.join('\n') + '\n');
  const out = execFileSync(runner, ['--time-limit', '900000', ...options, 'run.script'], {
    cwd: work,
    encoding: 'utf8',
  });
  return { out, work };
}

// The machine time (ms) at which the conditions (the runner's, one after the other) first hold
// after the input the page delivered so far.
function whenHolds(delivered, conditions, records) {
  const { lines } = scriptOf(delivered);
  const untils = [].concat(conditions).map((c) => `until ${c}`);
  const { out, work } = runRunner([...lines, ...untils, 'mark at'], records);
  fs.rmSync(work, { recursive: true, force: true });
  return Number(/^at (\d+)$/m.exec(out)[1]);
}

async function run(page) {
  return page.evaluate(() => ({
    shownUs: window.trompelino.shownUs,
    delivered: window.trompelino.delivered,
    exitCode: window.trompelino.exitCode,
    stored: window.trompelino.stored,
    frames: window.trompelino.frames,
  }));
}

async function untilMachineMs(page, ms) {
  await page.waitForFunction((us) => window.trompelino.shownUs[0] >= us, { timeout: 120000 }, ms * 1000);
}

async function untilDelivered(page, count) {
  await page.waitForFunction((n) => window.trompelino.delivered.length >= n, { timeout: 10000 }, count);
}

// A click on the screen pixel (x, y) of the canvas, as a person makes it.
async function click(page, x, y) {
  const box = await page.$eval('#display', (canvas) => {
    const r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  await page.mouse.click(box.left + ((x + 0.5) * box.width) / 320, box.top + ((y + 0.5) * box.height) / 200);
}

// The canvas, kept in the page, and the machine times it is right for; then the runner's shot
// at the first whole millisecond of those times, with the same input; they must be the same.
// With arrowHidden, the page is to show the runner's picture without its arrow (after a tap): the
// two differ in a few pixels, no more than the arrow covers.
async function sameAsRunner(page, what, records, arrowHidden = false) {
  // A picture drawn at the very end of an idle point leaves no whole millisecond to compare at:
  // the next one will.
  let captured;
  let atMs;
  for (let tries = 0; ; tries++) {
    captured = await page.evaluate(() => {
      const canvas = document.getElementById('display');
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      window.captured = pixels;
      return { width: pixels.width, height: pixels.height, ...window.trompelino };
    });
    const [fromUs, untilUs] = captured.shownUs;
    atMs = Math.ceil(fromUs / 1000);
    if (atMs * 1000 < untilUs || captured.exitCode !== null) break;
    assert.ok(tries < 50, `${what}: a whole ms to compare at`);
    await sleep(20);
  }
  const { lines, now } = scriptOf(captured.delivered);
  assert.ok(now <= atMs * 1000, `${what}: the shot comes after the input`);
  const tail = captured.exitCode !== null ? ['until exit within 600000'] : [`wait ${atMs - now / 1000}`];
  const { work } = runRunner([...lines, ...tail, 'shot shot.png'], records);
  const png = fs.readFileSync(path.join(work, 'shot.png')).toString('base64');
  const result = await page.evaluate(async (data) => {
    const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }), {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
    });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const shot = context.getImageData(0, 0, bitmap.width, bitmap.height);
    const mine = window.captured;
    if (shot.width !== mine.width || shot.height !== mine.height) {
      return { size: `${mine.width}x${mine.height} against ${shot.width}x${shot.height}` };
    }
    let differ = 0;
    let first = -1;
    for (let i = 0; i < shot.data.length; i += 4) {
      if (shot.data[i] !== mine.data[i] || shot.data[i + 1] !== mine.data[i + 1] ||
          shot.data[i + 2] !== mine.data[i + 2]) {
        if (first < 0) first = i / 4;
        differ++;
      }
    }
    return { differ, first, width: shot.width };
  }, png);
  if (arrowHidden && !result.size) {
    assert.ok(result.differ > 0 && result.differ <= 16 * 16, `${what}: ${result.differ} pixels differ, not the arrow`);
    return work;
  }
  if (result.size || result.differ !== 0) {
    const keep = path.join(os.tmpdir(), `trompelino-web-${what.replace(/\W+/g, '-')}.png`);
    fs.copyFileSync(path.join(work, 'shot.png'), keep);
    await page.screenshot({ path: keep.replace(/\.png$/, '-page.png') });
    assert.fail(`${what}: the canvas differs from the runner's shot (kept as ${keep}): ` +
      (result.size || `${result.differ} pixels, the first at ${result.first % result.width},` +
        `${Math.floor(result.first / result.width)}`));
  }
  return work;
}

// One step: real input, then the screen it leads to, compared with the runner's.
async function step(page, what, input, events, condition, settleMs, records, arrowHidden = false) {
  const before = (await run(page)).delivered.length;
  await input();
  await untilDelivered(page, before + events);
  const at = whenHolds((await run(page)).delivered, condition, records);
  await untilMachineMs(page, at + settleMs);
  return sameAsRunner(page, what, records, arrowHidden);
}

// The table waits a second of machine time after the file is closed, then flushes the keyboard:
// a key meant to leave it must come after that, however far the page's clock lags behind.
async function pastTheFlush(page) {
  await untilMachineMs(page, (await run(page)).shownUs[0] / 1000 + 1100);
}

async function throughIntoMenu(page, records) {
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  const notice = whenHolds([], 'text "Pulsa una tecla para empezar"', records);
  await untilMachineMs(page, notice);
  fs.rmSync(await sameAsRunner(page, 'the notice', records), { recursive: true });
  const keyboard = page.keyboard;
  for (const [what, key, condition] of [
    ['the logo', ' ', 'dac logotipo.pal within 5000'],
    ['the title', ' ', 'dac presenta.pal within 10000'],
    ['the menu', 'x', 'dac menus.pal within 10000'],
  ]) {
    const work = await step(page, what, () => keyboard.press(key), 1, condition, 300, records);
    fs.rmSync(work, { recursive: true });
  }
}

// Five records of no points: any game makes the table.
function emptyTable() {
  const records = Buffer.alloc(45);
  for (let i = 0; i < 5; i++) records.write(`\x01${'ABCDE'[i]}`, i * 9, 'latin1');
  return records;
}

// Input, then the page's machine time past where the runner, given the same input, sees
// condition hold.
async function into(page, input, events, condition, records) {
  const before = (await run(page)).delivered.length;
  await input();
  await untilDelivered(page, before + events);
  await untilMachineMs(page, whenHolds((await run(page)).delivered, condition, records) + 300);
}

// From a level being played: ESC ends the game, which makes the table under name; back in the
// menu ESC ends the program. The session the page then keeps.
async function intoTheTableAndOut(page, name, records) {
  await into(page, () => page.keyboard.press('Escape'), 1,
    ['dac black within 2000', 'dac Trompe.pal within 2000'], records);
  await page.keyboard.type(name);
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => window.trompelino.stored > 0, { timeout: 10000 });
  await pastTheFlush(page);
  await into(page, () => page.keyboard.press(' '), 1, 'dac menus.pal within 8000', records);
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.trompelino.exitCode !== null, { timeout: 20000 });
  await page.waitForFunction(() => window.trompelinoPage.lastSession() !== null, { timeout: 10000 });
  return page.evaluate(() => window.trompelinoPage.lastSession());
}

// The path of a file the browser downloaded, once it is whole: Firefox makes the file empty
// when the download starts and writes it beside, under .part, until it is done.
async function downloaded(downloads, name) {
  const file = path.join(downloads, name);
  const whole = () => fs.existsSync(file) && fs.statSync(file).size > 0 && !fs.existsSync(`${file}.part`);
  for (let i = 0; i < 400 && !whole(); i++) await sleep(25);
  await sleep(100);
  return file;
}

module.exports = {
  webDir, dataDir, serve, launch, watchErrors, scriptOf, runRunner, whenHolds, run,
  untilMachineMs, untilDelivered, click, sleep, sameAsRunner, step, pastTheFlush, throughIntoMenu,
  emptyTable, into, intoTheTableAndOut, downloaded,
};
