// The timing half of scripts/measure-web (run it through that script).
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { serve, launch, open, run, phone } = require('../tests/web/support');

const repeat = Number((process.argv.indexOf('--repeat') >= 0 && process.argv[process.argv.indexOf('--repeat') + 1]) || 3);
const frames = 240;

// A bare page: a WebGL 2 canvas of the same size, cleared and presented every frame.
function barePage() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-bare-'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html><meta charset="utf-8">' +
    '<style>html,body{margin:0;height:100%;background:#000}canvas{display:block;width:100vw;height:100vh}</style>' +
    '<canvas id="c"></canvas><script src="bare.js"></script>');
  fs.writeFileSync(path.join(dir, 'bare.js'), `
    const c = document.getElementById('c');
    c.width = c.clientWidth * devicePixelRatio; c.height = c.clientHeight * devicePixelRatio;
    const gl = c.getContext('webgl2');
    let n = 0;
    (function frame() { gl.clearColor((n++ % 60) / 60, 0.1, 0.1, 1); gl.clear(gl.COLOR_BUFFER_BIT); requestAnimationFrame(frame); })();
    window.bareReady = true;`);
  return dir;
}

// Mean and 95th percentile of `frames` frame intervals, in milliseconds, and of the game's
// own frame on the main thread (its update and its GL calls; the drawing itself is the GPU
// process's, and shows in the interval).
async function frameCost(page) {
  return page.evaluate((n) => new Promise((resolve) => {
    const t = [];
    if (window.Module && Module.ludoFrameMs) Module.ludoFrameMs.length = 0;
    const step = (now) => {
      t.push(now);
      if (t.length <= n) requestAnimationFrame(step);
      else {
        const d = t.slice(1).map((v, i) => v - t[i]).sort((a, b) => a - b);
        const own = window.Module && Module.ludoFrameMs ? Module.ludoFrameMs.slice().sort((a, b) => a - b) : [0];
        resolve({ mean: d.reduce((a, b) => a + b, 0) / d.length, p95: d[Math.floor(d.length * 0.95)],
          own: own.reduce((a, b) => a + b, 0) / own.length, ownP95: own[Math.floor(own.length * 0.95)] });
      }
    };
    requestAnimationFrame(step);
  }), frames);
}

const fmt = (x) => x.toFixed(2);

(async () => {
  const server = await serve();
  const bareDir = barePage();
  const { spawn } = require('node:child_process');
  const bareServer = spawn('python3', [path.join(__dirname, 'serve-web'), '--dir', bareDir, '--port', '0', '--quiet'],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  const bareUrl = await new Promise((resolve) => bareServer.stdout.once('data', (d) => resolve(String(d).trim())));
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: process.env.LUDO_CHROMIUM || '/usr/lib/chromium/chromium',
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
      '--disable-gpu-vsync', '--disable-frame-rate-limit'],
  });
  try {
    console.log('== first frame (ms from navigation start, fresh browser context each)');
    const firsts = [];
    for (let i = 0; i < repeat; ++i) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      await open(page, server.url, '?ads=scripted');
      firsts.push(await page.evaluate(() => window.ludo.firstFrameMs()));
      await context.close();
    }
    console.log(firsts.map(fmt).join(' '), ' median', fmt(firsts.sort((a, b) => a - b)[Math.floor(firsts.length / 2)]));

    console.log(`== frame cost (ms a frame over ${frames} frames, 412 x 915 at pixel ratio 1)`);
    const screens = [
      ['launcher', ['wait 3']],
      ['2D match, autoplayed', ['set is_bot1 0', 'set is_bot2 1', 'set is_bot3 1', 'set is_bot4 1',
        'set is_player_playing1 1', 'set is_player_playing2 1', 'set is_player_playing3 1',
        'set is_player_playing4 1', 'load Ludo', 'wait 2']],
      ['3D match vs computer', ['set players 1', 'load main', 'wait 3']],
    ];
    for (let r = 0; r < repeat; ++r) {
      const bareContext = await browser.newContext(phone);
      const bare = await bareContext.newPage();
      await bare.goto(bareUrl);
      await bare.waitForFunction(() => window.bareReady);
      const b = await frameCost(bare);
      await bareContext.close();
      const line = [`bare ${fmt(b.mean)} (p95 ${fmt(b.p95)})`];
      for (const [name, setup] of screens) {
        const context = await browser.newContext(phone);
        const page = await context.newPage();
        await open(page, server.url, '?seed=1&ads=scripted');
        await run(page, setup);
        const s = await frameCost(page);
        const heap = await page.evaluate(() => window.ludo.heapBytes());
        line.push(`${name} ${fmt(s.mean)} (p95 ${fmt(s.p95)}; main thread ${fmt(s.own)}, p95 ${fmt(s.ownP95)}; heap ${(heap / 1048576).toFixed(1)} MiB)`);
        await context.close();
      }
      console.log(line.join(' | '));
    }

    console.log('== a write until it is in IndexedDB (ms: what a crash of the browser itself can still lose)');
    {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      await open(page, server.url, '?ads=scripted');
      const times = [];
      for (let i = 0; i < 10 * repeat; ++i) {
        times.push(await page.evaluate(async (v) => {
          await window.ludo.flushed();
          const t0 = performance.now();
          window.ludo.run('set measure_flush ' + v);
          await window.ludo.flushed();
          return performance.now() - t0;
        }, i));
      }
      times.sort((a, b) => a - b);
      console.log(`median ${fmt(times[Math.floor(times.length / 2)])}, max ${fmt(times[times.length - 1])} over ${times.length} writes`);
      await context.close();
    }

    console.log('== module heap after 30 s of game time in each match (MiB)');
    for (const [name, setup] of [
      ['2D', ['set is_bot1 0', 'set is_bot2 1', 'set is_bot3 1', 'set is_bot4 1', 'set is_player_playing1 1',
        'set is_player_playing2 1', 'set is_player_playing3 1', 'set is_player_playing4 1', 'load Ludo', 'wait 1', 'autoplay 30']],
      ['3D', ['set players 4', 'load main', 'wait 1', 'autoplay 30']],
    ]) {
      const context = await browser.newContext(phone);
      const page = await context.newPage();
      await open(page, server.url, '?seed=2&ads=scripted');
      const before = await page.evaluate(() => window.ludo.heapBytes());
      await run(page, setup);
      const after = await page.evaluate(() => window.ludo.heapBytes());
      console.log(`${name}: launcher ${(before / 1048576).toFixed(1)}, after ${(after / 1048576).toFixed(1)}`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.stop();
    bareServer.kill();
    fs.rmSync(bareDir, { recursive: true, force: true });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
