// The characters' walks come from Recast/Detour on both builds: the desktop's native library
// and, in the browser, its web build. A table of walks in the 3D match, the same script on
// both, must pass through the same points.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { useBrowser, desktopBinary: desktop } = require('./support');

// Each walk: the roll (after the six counter's draw), the character touched (none when it
// goes by itself), then where it stands every quarter of a second for three seconds.
const walks = [
  { roll: 6, tap: 'arthur2' },
  { roll: 6, tap: 'arthur2' },
  { roll: 5, tap: null },
  { roll: 6, tap: 'arthur1' },
];

function script() {
  const lines = ['set players 2', 'load main', 'wait 2'];
  for (const w of walks) {
    lines.push(`random 3 ${w.roll}`, 'tap dice1', 'wait 1.5');
    if (w.tap) lines.push(`tap ${w.tap}`);
    for (let i = 0; i < 12; ++i) lines.push('wait 0.25', `dump_object ${w.tap || 'arthur2'}`);
  }
  return lines.join('\n') + '\n';
}

// The samples of a run: each dumped object's name, position and distance left.
function samples(jsonLines) {
  return jsonLines.filter((o) => o.object).map((o) => ({
    name: o.object.name,
    position: o.object.position,
    left: o.object.agent.remaining_distance,
  }));
}

const session = useBrowser();

test('a table of walks in the 3D match passes through the same points on the desktop and in the browser', async (t) => {
  if (!fs.existsSync(desktop)) {
    t.skip(`no desktop build at ${desktop}`);
    return;
  }
  const text = script();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-paths-'));
  let nativeOut;
  try {
    nativeOut = execFileSync(desktop, ['--headless', '--seed', '3', '--ads', 'scripted', '--data-dir', dir,
      '--script', '-'], { input: text, encoding: 'utf8' });
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const native = samples(nativeOut.split('\n').filter(Boolean).map((l) => JSON.parse(l)));

  const { context, page } = await session.openGame('?seed=3&ads=scripted');
  const web = samples(await page.evaluate((l) => window.ludo.runJson(l), text));
  await context.close();

  assert.equal(web.length, native.length);
  assert.equal(native.length, walks.length * 12);
  // The walks really walk: some samples are on the way, not only at the ends.
  assert.ok(native.filter((s) => s.left > 0.5).length >= walks.length, 'the characters did not walk');
  for (let i = 0; i < native.length; ++i) {
    const [a, b] = [native[i], web[i]];
    assert.equal(b.name, a.name);
    const gap = Math.hypot(a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]);
    assert.ok(gap < 1e-3 && Math.abs(a.left - b.left) < 1e-3,
      `sample ${i} of ${a.name}: desktop ${JSON.stringify(a)}, browser ${JSON.stringify(b)}`);
  }
});
