// Each screen looks in the browser as it does in the desktop's window: the same script
// takes a screenshot on both builds, and their pictures (the canvas without the bars)
// are compared cell by cell by colour.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { useBrowser, run, object, desktopBinary: desktop } = require('./support');

const convert = '/usr/bin/convert';

// The screens, each a script from a fresh start that leaves it on screen.
const screens = [
  ['launcher with the consent prompt', ['wait 2']],
  ['setup screen', ['load "Main Menu"', 'wait 1.5']],
  ['2D match', ['set is_bot1 0', 'set is_bot2 1', 'set is_bot3 1', 'set is_bot4 1', 'set is_player_playing1 1',
    'set is_player_playing2 1', 'set is_player_playing3 1', 'set is_player_playing4 1', 'load Ludo', 'wait 1']],
  ['3D match', ['set players 2', 'load main', 'wait 2']],
];
const cols = 18;
const rows = 32;

// A picture as cols x rows cells of mean colour (r, g, b each 0..255).
function cells(png, crop) {
  const args = [png, ...(crop ? ['-crop', crop, '+repage'] : []), '-resize', `${cols}x${rows}!`, '-depth', '8', 'rgb:-'];
  return execFileSync(convert, args);
}

const session = useBrowser();

test('every screen shows the same colours in the browser as in the desktop window', async (t) => {
  if (!fs.existsSync(desktop) || !fs.existsSync(convert) || !fs.existsSync('/usr/bin/xvfb-run')) {
    t.skip('needs the desktop build, ImageMagick and xvfb-run');
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-looks-'));
  try {
    for (const [i, [name, lines]] of screens.entries()) {
      const desk = path.join(dir, `desktop-${i}.png`);
      const script = path.join(dir, `script-${i}.txt`);
      fs.writeFileSync(script, [...lines, `screenshot ${desk}`].join('\n') + '\n');
      execFileSync('xvfb-run', ['-a', '-s', '-screen 0 720x1280x24', desktop, '--seed', '1', '--ads', 'scripted',
        '--data-dir', path.join(dir, `data-${i}`), '--script', script],
      { env: { ...process.env, SDL_AUDIODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });

      const { context, page } = await session.openGame('?seed=1&ads=scripted');
      await run(page, [...lines, 'screenshot /tmp/shot.png']);
      const web = path.join(dir, `web-${i}.png`);
      fs.writeFileSync(web, Buffer.from(await page.evaluate(() => Array.from(window.ludo.readFile('/tmp/shot.png')))));
      // The canvas's rectangle in the page's picture (the rest is the letterbox's bars).
      const [[x0, y0], [x1, y1]] = await page.evaluate(() => [window.ludo.canvasToPage(0, 1280), window.ludo.canvasToPage(720, 0)]);
      await context.close();

      const a = cells(desk);
      const b = cells(web, `${Math.round(x1 - x0)}x${Math.round(y1 - y0)}+${Math.round(x0)}+${Math.round(y0)}`);
      assert.equal(a.length, b.length);
      let alike = 0;
      for (let c = 0; c < cols * rows; ++c) {
        const d = Math.max(...[0, 1, 2].map((k) => Math.abs(a[c * 3 + k] - b[c * 3 + k])));
        if (d <= 40) ++alike;
      }
      // A few cells may differ: animations a frame apart, edges resampled differently.
      assert.ok(alike >= 0.9 * cols * rows, `${name}: only ${alike} of ${cols * rows} cells alike (pictures in ${dir})`);
    }
    fs.rmSync(dir, { recursive: true, force: true });
  } finally {
    // The pictures stay for a look when a screen differed.
  }
});

// Multisampled, the 3D match is drawn over its kept picture and the transparent glow of the
// seat to play is tested against that picture's resolved depth: in the middle of the red
// yard, where no edge is, it must look as it does with one sample a pixel, smooth, not in
// streaks.
test('the turn glow looks the same multisampled as with one sample a pixel', async (t) => {
  if (!fs.existsSync(convert)) {
    t.skip('needs ImageMagick');
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-glow-'));
  const crops = {};
  for (const smoothing of ['off', 'on']) {
    const { context, page } = await session.openGame(`?seed=1&ads=scripted&multisampling=${smoothing}`);
    await run(page, ['set players 4', 'load main', 'wait 2', 'screenshot /tmp/shot.png']);
    const glow = await object(page, 'yard_glow0');
    assert.ok(glow.active && glow.screen, `the red yard's glow is not shown (${JSON.stringify(glow)})`);
    const [x, y] = await page.evaluate(([cx, cy]) => window.ludo.canvasToPage(cx, cy), glow.screen);
    const shot = path.join(dir, `shot-${smoothing}.png`);
    fs.writeFileSync(shot, Buffer.from(await page.evaluate(() => Array.from(window.ludo.readFile('/tmp/shot.png')))));
    await context.close();
    // Up and left of the glow's middle, clear of the characters and their shadows, which the
    // two ways draw differently.
    crops[smoothing] = `${shot}[16x16+${Math.round(x) - 18}+${Math.round(y) - 18}]`;
  }
  // The share of the square's pixels off by more than an eighth of a channel.
  const off = Number(execFileSync(convert, [crops.off, crops.on, '-compose', 'difference', '-composite', '-separate',
    '-evaluate-sequence', 'max', '-threshold', '12.5%', '-format', '%[fx:mean]', 'info:']).toString());
  assert.ok(off < 0.05, `${Math.round(off * 100)}% of the glow's middle differs multisampled (pictures in ${dir})`);
  fs.rmSync(dir, { recursive: true, force: true });
});
