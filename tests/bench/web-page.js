// The web page in headless Chromium, side by side with a floor page (the same server, a canvas
// and no game; for the game's CPU, the floor also puts a new 320 x 200 picture into its canvas
// 70 times a second): the time from loading to the first picture, the CPU the tab's renderer
// process takes at the notice and in a game (Chromium's own figures), and what crosses the
// network, compressed; and the pacing of the pictures in a game, counted at every display
// refresh: pictures a second, the share of refreshes that bring no new picture, the spread of
// the intervals between pictures and the share of game frames never shown. Budgets: the first picture under 1 s; JS and WebAssembly under 500 KB compressed,
// the data under 1 MB.
//   node tests/bench/web-page.js   (after `make web` and a native build with the runner)
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const {
  webDir, serve, launch, whenHolds, run, untilMachineMs, untilDelivered, click, sleep,
} = require('../web/harness.js');

const kLoads = 5;
const kCpuSeconds = 5;

const kFloor = `<!doctype html><html><head><meta charset="utf-8"><link rel="icon" href="data:,">
<link rel="stylesheet" href="page.css"></head><body><main id="screen">
<canvas id="display" width="640" height="400"></canvas></main>
<script>window.trompelino = { firstFrameMs: null, frames: 0 };
requestAnimationFrame(() => { window.trompelino.firstFrameMs = performance.now(); });
if (location.search === '?play') {
  const canvas = document.getElementById('display');
  canvas.width = 320;
  canvas.height = 200;
  const context = canvas.getContext('2d');
  const picture = context.createImageData(320, 200);
  let frame = 0;
  setInterval(() => {
    picture.data.fill(frame++ & 255);
    context.putImageData(picture, 0, 0);
    window.trompelino.frames++;
  }, 1000 / 70);
}</script>
</body></html>`;

// CPU seconds of each renderer process, by id.
async function rendererCpu(browserSession) {
  const { processInfo } = await browserSession.send('SystemInfo.getProcessInfo');
  const cpu = new Map();
  for (const p of processInfo) if (p.type === 'renderer') cpu.set(p.id, p.cpuTime);
  return cpu;
}

// The share of one core the page's renderer took over kCpuSeconds of real time, in %.
async function cpuShare(browserSession) {
  const before = await rendererCpu(browserSession);
  const start = performance.now();
  await sleep(kCpuSeconds * 1000);
  const after = await rendererCpu(browserSession);
  const seconds = (performance.now() - start) / 1000;
  let most = 0;
  for (const [id, cpu] of after) most = Math.max(most, cpu - (before.get(id) ?? 0));
  return (100 * most) / seconds;
}

// Counted at every display refresh for kPacingSeconds: the refreshes that brought a new picture,
// their intervals, and how many pictures (the game's: game frames of machine time) were made
// and never shown.
const kPacingSeconds = 5;
async function pacing(page) {
  const r = await page.evaluate((ms) => new Promise((resolve) => {
    const t = window.trompelino;
    const frameUs = 14286;
    let refreshes = 0;
    let lastFrames = t.frames;
    let lastUs = t.shownUs ? t.shownUs[0] : 0;
    let lastMs = null;
    let shown = 0;
    let made = 0;
    const intervals = [];
    const start = performance.now();
    function tick(now) {
      refreshes++;
      if (t.frames !== lastFrames) {
        // The game: game frames of machine time since the last picture shown; the floor: its pictures.
        made += t.shownUs ? Math.max(1, Math.round((t.shownUs[0] - lastUs) / frameUs)) : t.frames - lastFrames;
        shown++;
        if (lastMs !== null) intervals.push(now - lastMs);
        lastMs = now;
        lastFrames = t.frames;
        if (t.shownUs) lastUs = t.shownUs[0];
      }
      if (now - start < ms) requestAnimationFrame(tick);
      else resolve({ refreshes, shown, made, intervals, seconds: (now - start) / 1000 });
    }
    requestAnimationFrame(tick);
  }), kPacingSeconds * 1000);
  const mean = r.intervals.reduce((a, b) => a + b, 0) / r.intervals.length;
  const sd = Math.sqrt(r.intervals.reduce((a, b) => a + (b - mean) ** 2, 0) / r.intervals.length);
  return {
    perSecond: r.shown / r.seconds,
    refreshHz: r.refreshes / r.seconds,
    withoutPicture: (100 * (r.refreshes - r.shown)) / r.refreshes,
    spreadMs: sd,
    maxMs: Math.max(...r.intervals),
    neverShown: (100 * (r.made - r.shown)) / Math.max(1, r.made),
  };
}

function pacingLine(label, p) {
  line(label, `${p.perSecond.toFixed(1)} pictures/s at ${p.refreshHz.toFixed(1)} Hz, ` +
    `${p.withoutPicture.toFixed(1)} % of refreshes without one, intervals spread ` +
    `${p.spreadMs.toFixed(2)} ms (longest ${p.maxMs.toFixed(1)}), ${p.neverShown.toFixed(1)} % never shown`);
}

async function firstFrameMs(page, url) {
  const times = [];
  for (let i = 0; i < kLoads; i++) {
    await page.goto(url);
    await page.waitForFunction(() => window.trompelino && window.trompelino.firstFrameMs !== null,
      { timeout: 10000 });
    times.push(await page.evaluate(() => window.trompelino.firstFrameMs));
  }
  return Math.min(...times);
}

function compressed(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(webDir, file)), { level: 9 }).length;
}

const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;
const line = (label, text) => console.log(`${label.padEnd(34)}${text}`);

(async () => {
  const floorDir = fs.mkdtempSync(path.join(os.tmpdir(), 'trompelino-floor-'));
  fs.writeFileSync(path.join(floorDir, 'index.html'), kFloor);
  fs.copyFileSync(path.join(webDir, 'page.css'), path.join(floorDir, 'page.css'));
  const game = await serve(webDir);
  const floor = await serve(floorDir);
  const { browser, close } = await launch();
  try {
    const page = (await browser.pages())[0];
    const browserSession = await browser.target().createCDPSession();

    const floorMs = await firstFrameMs(page, floor.url);
    const gameMs = await firstFrameMs(page, game.url);
    line('load to first picture', `page ${gameMs.toFixed(0)} ms, floor ${floorMs.toFixed(0)} ms, ` +
      `ratio ${(gameMs / floorMs).toFixed(1)} (budget: page under 1000 ms; best of ${kLoads})`);

    await page.goto(floor.url);
    const floorCpu = await cpuShare(browserSession);
    await page.goto(`${floor.url}?play`);
    const floorPlayCpu = await cpuShare(browserSession);
    const floorPacing = await pacing(page);
    await page.goto(game.url);
    await page.waitForFunction(() => window.trompelino.frames > 0);
    await untilMachineMs(page, whenHolds([], 'text "Pulsa una tecla para empezar"'));
    const noticeCpu = await cpuShare(browserSession);
    for (const [key, condition] of [
      ['Space', 'dac logotipo.pal within 5000'],
      ['Space', 'dac presenta.pal within 10000'],
      ['KeyX', 'dac menus.pal within 10000'],
    ]) {
      const count = (await run(page)).delivered.length;
      await page.keyboard.press(key);
      await untilDelivered(page, count + 1);
      await untilMachineMs(page, whenHolds((await run(page)).delivered, condition));
    }
    const count = (await run(page)).delivered.length;
    await click(page, 160, 93);
    await untilDelivered(page, count + 3);
    await untilMachineMs(page, whenHolds((await run(page)).delivered, 'dac Trompe.pal within 3000'));
    await page.keyboard.down('Alt');
    await page.keyboard.press('KeyA');
    await page.keyboard.up('Alt');
    const start = (await run(page)).shownUs[0] / 1000;
    await sleep(4000);  // the ball is launched by itself
    const playCpu = await cpuShare(browserSession);
    const gamePacing = await pacing(page);
    line('CPU of the tab at the notice', `page ${noticeCpu.toFixed(1)} %, still floor ` +
      `${floorCpu.toFixed(1)} % of a core (over ${kCpuSeconds} s)`);
    line('CPU of the tab in a game', `page ${playCpu.toFixed(1)} %, floor at 70 Hz ` +
      `${floorPlayCpu.toFixed(1)} % of a core, ratio ${(playCpu / floorPlayCpu).toFixed(2)}`);
    pacingLine('pacing in a game, page', gamePacing);
    pacingLine('pacing, floor at 70 Hz', floorPacing);
    line('pictures a second, page / floor', (gamePacing.perSecond / floorPacing.perSecond).toFixed(2));

    // The name-entry screen: the same picture, waiting for keys. Past the fifth record (300
    // points) by 50 s of play.
    await untilMachineMs(page, start + 50000);
    const before = (await run(page)).delivered.length;
    await page.keyboard.press('Escape');
    await untilDelivered(page, before + 1);
    await untilMachineMs(page, whenHolds((await run(page)).delivered,
      ['dac black within 2000', 'dac Trompe.pal within 2000']) + 1000);
    const framesBefore = (await run(page)).frames;
    const nameCpu = await cpuShare(browserSession);
    const nameFrames = ((await run(page)).frames - framesBefore) / kCpuSeconds;
    line('CPU of the tab at the name entry', `page ${nameCpu.toFixed(1)} %, still floor ` +
      `${floorCpu.toFixed(1)} % of a core, ratio ${(nameCpu / floorCpu).toFixed(2)}; ` +
      `${nameFrames.toFixed(1)} pictures/s`);

    const code = compressed('trompelino.js') + compressed('trompelino.wasm');
    const pageFiles = compressed('index.html') + compressed('page.js') + compressed('page.css');
    const data = compressed('trompelino.data');
    line('transfer, gzip -9', `JS + wasm ${kb(code)} (budget 500 KB), page ${kb(pageFiles)}, ` +
      `data ${kb(data)} (budget 1024 KB)`);
  } finally {
    await close();
    game.server.close();
    floor.server.close();
    fs.rmSync(floorDir, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
