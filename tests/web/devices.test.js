// The page played with what players hold besides a keyboard and a mouse over the picture: the
// mouse leaving the picture at speed, a touch screen, a gamepad. Whatever the device, the game
// gets keys and mouse-driver events, so the runner given the same input plays the same game.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const {
  webDir, serve, launch, watchErrors, scriptOf, runRunner, whenHolds, run, untilMachineMs,
  untilDelivered, click, sameAsRunner, step, throughIntoMenu,
} = require('./harness.js');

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
