// The page as people keep it: served by `make serve` (Debian's nginx) from a sub-path, compressed
// and typed as it should be, installable, and played again with the server gone.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const http = require('node:http');
const net = require('node:net');
const path = require('node:path');
const {
  webDir, launch, watchErrors, click, step, throughIntoMenu, sleep,
} = require('./harness.js');

const serveWeb = path.resolve(__dirname, '../../tools/serve-web');
const kPath = '/games/trompelino/';

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ response, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// nginx on a free port, in the foreground; stopped by its process id.
async function startServer(t) {
  const port = await freePort();
  const server = spawn(serveWeb, [webDir, String(port), kPath], { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  server.stderr.on('data', (data) => { errors += data; });
  const stop = () => new Promise((resolve) => {
    if (server.exitCode !== null) return resolve();
    server.once('exit', resolve);
    server.kill('SIGTERM');
  });
  t.after(stop);
  const url = `http://127.0.0.1:${port}${kPath}`;
  for (let i = 0; ; i++) {
    try {
      await get(url);
      break;
    } catch (error) {
      assert.ok(i < 100 && server.exitCode === null, `nginx answers (${errors})`);
      await sleep(50);
    }
  }
  return { url, stop, errors: () => errors };
}

// Once the service worker controls the page, the page plays with its server stopped: reloaded,
// through the intro into the menu, and into a level, each screen as the runner has it.
async function playsOffline(page, server, errors) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  await server.stop();
  await assert.rejects(get(server.url), 'the server is gone');
  await page.reload();
  await throughIntoMenu(page);
  const work = await step(page, 'a level starts offline', () => click(page, 160, 93), 3,
    'dac Trompe.pal within 3000', 300);
  require('node:fs').rmSync(work, { recursive: true });
  assert.deepEqual(errors, [], 'no error in the browser console');
}

test('make serve: compressed, typed, revalidated, over HTTP/1.1, from a sub-path', async (t) => {
  const { url } = await startServer(t);
  for (const [file, type] of [
    ['trompelino.wasm', 'application/wasm'],
    ['trompelino.js', 'application/javascript; charset=utf-8'],
    ['index.html', 'text/html; charset=utf-8'],
    ['manifest.webmanifest', 'application/manifest+json; charset=utf-8'],
  ]) {
    for (const [accept, encoding] of [['br, gzip', 'br'], ['gzip', 'gzip'], ['identity', undefined]]) {
      const { response } = await get(url + file, { 'accept-encoding': accept });
      assert.equal(response.statusCode, 200, file);
      assert.equal(response.httpVersion, '1.1');
      assert.equal(response.headers['content-type'], type, file);
      assert.equal(response.headers['content-encoding'], encoding, `${file} for ${accept}`);
      assert.equal(response.headers['cache-control'], 'no-cache', file);
      assert.match(response.headers.vary, /Accept-Encoding/);
    }
  }
  assert.equal((await get(`${url}icons/256.png`)).response.headers['cache-control'], 'public, max-age=86400');
  assert.equal((await get(`${url}../`)).response.statusCode, 404, 'nothing outside the page');
  assert.equal((await get(url.slice(0, -1))).response.statusCode, 301, 'the folder without its slash');
});

test('installable, and played again with the server stopped', async (t) => {
  const server = await startServer(t);
  const { browser, close } = await launch();
  t.after(close);
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);
  await page.goto(server.url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'Chromium would install it');
  const { url: manifestUrl, errors: manifestErrors } = await cdp.send('Page.getAppManifest');
  assert.equal(manifestUrl, `${server.url}manifest.webmanifest`);
  assert.deepEqual(manifestErrors, []);
  await playsOffline(page, server, errors);
});

// Firefox has no installing of pages (that check is Chromium's): its service worker alone.
test('firefox: played again with the server stopped', async (t) => {
  const server = await startServer(t);
  const { browser, close } = await launch('firefox');
  t.after(close);
  const page = (await browser.pages())[0];
  const errors = watchErrors(page);
  await page.goto(server.url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 20000 });
  await playsOffline(page, server, errors);
});

test('a new version of the page takes over at the next start, never in a running page', async (t) => {
  const fs = require('node:fs');
  const os = require('node:os');
  const { serve } = require('./harness.js');
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-update-'));
  fs.cpSync(webDir, copy, { recursive: true });
  for (const f of fs.readdirSync(copy)) if (/\.(gz|br)$/.test(f)) fs.rmSync(path.join(copy, f));
  const { server, url } = await serve(copy);
  const { browser, close } = await launch();
  t.after(async () => {
    await close();
    server.close();
    fs.rmSync(copy, { recursive: true, force: true });
  });
  const look = (page) => page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  let page = (await browser.pages())[0];
  await page.goto(url);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  assert.equal(await look(page), 'rgb(0, 0, 0)');

  // The next build: another style, and so another version.
  fs.appendFileSync(path.join(copy, 'page.css'), 'body { background: rgb(1, 2, 3); }\n');
  const sw = path.join(copy, 'sw.js');
  fs.writeFileSync(sw, fs.readFileSync(sw, 'utf8').replace(/const version = '(\w+)'/, "const version = '$1-2'"));
  await page.reload();
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    await registration.update();
    while (!registration.waiting) await new Promise((resolve) => setTimeout(resolve, 50));
  });
  assert.equal(await look(page), 'rgb(0, 0, 0)', 'the running page keeps its version');

  await page.close();
  page = await browser.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.trompelino.frames > 0, { timeout: 10000 });
  assert.equal(await look(page), 'rgb(1, 2, 3)', 'the next start has the new one');
  const caches = await page.evaluate(() => caches.keys());
  assert.equal(caches.length, 1, 'the old version\'s cache is gone');
  assert.match(caches[0], /-2$/);
});
