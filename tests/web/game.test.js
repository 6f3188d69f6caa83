// The browser build played as a phone's browser runs it: headless Chromium, a 412 x 915
// viewport, touch on. Run by scripts/test-web (make test) with node's test runner.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { useBrowser, open, firstFrame, run, object, dump, setting, until, touch, scene, phone } =
  require('./support');

const session = useBrowser();

// The launcher's consent prompt answered by a finger.
async function agree(page) {
  await until(page, 'the consent prompt', async () => (await object(page, 'consent_yes_button')).active);
  await touch(page, 'consent_yes_button');
  await until(page, 'the consent prompt to close',
    async () => !(await dump(page)).state.loading_game.is_consent_showing);
}

test('the canvas fills the phone\'s page at its pixel ratio and the picture is letterboxed', async () => {
  const { context, page } = await session.openGame('?ads=scripted', { deviceScaleFactor: 2 });
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight };
  });
  assert.deepEqual(size, { w: 824, h: 1830, cw: 412, ch: 915 });
  // 720 x 1280 fits the width: bars above and below, the canvas's middle at the page's.
  const [x, y] = await page.evaluate(() => window.ludo.canvasToPage(360, 640));
  assert.ok(Math.abs(x - 206) < 1 && Math.abs(y - 457.5) < 1, `the middle shows at ${x}, ${y}`);
  assert.deepEqual(page.ludoErrors, []);
  await context.close();
});

test('a finger takes the launcher to a 2D match, rolls the dice and moves a pawn', async () => {
  const { context, page } = await session.openGame('?seed=5&ads=scripted');
  await agree(page);
  await touch(page, 'ludo_offline_button');
  await until(page, 'the setup screen', async () => (await scene(page)) === 'Main Menu');
  await until(page, 'the bots button', async () => (await object(page, 'play_with_bots_button')).active);
  await touch(page, 'play_with_bots_button');
  await until(page, 'the play button', async () => (await object(page, 'bots_play_button')).active);
  await touch(page, 'bots_play_button');
  await until(page, 'the 2D match', async () => (await scene(page)) === 'Ludo');
  // Seat 0, bottom left, is the finger's: a six is queued, the dice touched, every pawn of
  // the seat then offered (enlarged), and a touch on one takes it to its start square.
  await until(page, 'the dice offered', async () => (await object(page, 'dice0')).active);
  await run(page, 'random 6');
  await touch(page, 'dice0');
  await until(page, 'the pawns offered', async () => (await object(page, 'pawn1')).scale[0] > 1.1);
  await touch(page, 'pawn1');
  await until(page, 'pawn1 on its start square', async () => {
    const [p, c] = [await object(page, 'pawn1'), await object(page, 'cube1')];
    return Math.hypot(p.position[0] - c.position[0], p.position[1] - c.position[1]) < 1;
  });
  // The rest of the match, played out by the autoplayer, ends with a winner.
  const out = await run(page, 'autoplay 900\ndump');
  const winners = out.find((o) => o.dump).dump.state.winner.winner_list;
  assert.ok(winners.some((w) => w >= 0), `no winner: ${JSON.stringify(winners)}`);
  assert.deepEqual(page.ludoErrors, []);
  await context.close();
});

test('a finger starts the 3D match against the computer and a touched character walks', async () => {
  const { context, page } = await session.openGame('?seed=3&ads=scripted');
  await agree(page);
  // The launcher holds its buttons back for its first two seconds.
  await run(page, 'wait 2.5');
  await touch(page, 'one_player_button');
  await until(page, 'the 3D match', async () => (await scene(page)) === 'main', 60000);
  await run(page, 'wait 1.5');
  await run(page, 'random 3 6');
  await touch(page, 'dice1');
  await until(page, 'arthur2 offered', async () => {
    const o = await object(page, 'arthur2');
    return o.collider && o.collider.enabled;
  });
  await touch(page, 'arthur2');
  // It runs there over the navigation mesh (not placed): on the way, it walks.
  let walked = false;
  await until(page, 'arthur2 on its start square (-3, -18)', async () => {
    const o = await object(page, 'arthur2');
    walked = walked || (o.agent.remaining_distance > 0.5 && o.animator.state === 'walk');
    return Math.hypot(o.position[0] + 3, o.position[2] + 18) < 1 && !o.agent.enabled;
  }, 30000);
  assert.ok(walked, 'arthur2 was placed, not walked');
  assert.deepEqual(page.ludoErrors, []);
  await context.close();
});

test('the browser\'s back gesture and Escape are the game\'s back key', async () => {
  const { context, page } = await session.openGame('?ads=scripted');
  await agree(page);
  for (const back of [() => page.evaluate(() => history.back()), () => page.keyboard.press('Escape')]) {
    await touch(page, 'ludo_offline_button');
    await until(page, 'the setup screen', async () => (await scene(page)) === 'Main Menu');
    await back();
    await until(page, 'the launcher again', async () => (await scene(page)) === 'start');
  }
  // The page is still the game's: the gesture was taken, not followed.
  assert.equal(new URL(page.url()).pathname, '/');
  assert.deepEqual(page.ludoErrors, []);
  await context.close();
});

// The 2D match's fields that Continue must bring back.
const savedFields = [
  ['game_variables', 'player_pos'], ['game_variables', 'player_cube_num'], ['game_variables', 'turn'],
  ['game_variables', 'is_player_is_bot'], ['game_variables', 'is_player_playing'],
  ['winner', 'winner_list'], ['rewarded_ad', 'ad_left'],
];

test('a reload keeps the consent, the settings and the match, and Continue opens it as it stood', async () => {
  const { context, page } = await session.openGame('?seed=11&ads=scripted');
  await agree(page);
  await run(page, ['set fast_moves 1', 'set colour_marks 1', 'set my_color 1', 'set is_bot1 0',
    'set is_bot2 1', 'set is_bot3 1', 'set is_bot4 1', 'set is_player_playing1 1',
    'set is_player_playing2 1', 'set is_player_playing3 1', 'set is_player_playing4 1',
    'load Ludo', 'wait 1', 'autoplay 20']);
  // Frame by frame to the resting point that was kept last: what Continue must bring back.
  let kept;
  for (let i = 0; i < 2000 && !kept; ++i) {
    const d = await dump(page);
    const saved = d.state.saved_match;
    if (saved && savedFields.every(([r, f]) => JSON.stringify(d.state[r][f]) === JSON.stringify(saved.state[f])))
      kept = d.state;
    else
      await run(page, 'frames 1');
  }
  assert.ok(kept, 'the match never stood at its kept resting point');
  await page.evaluate(() => window.ludo.flushed());

  await open(page, session.url, '?seed=12&ads=scripted');
  const first = await dump(page);
  assert.equal(first.state.loading_game.is_consent_showing, false, 'the consent prompt came back');
  assert.equal(await setting(page, 'fast_moves'), 1);
  assert.equal(await setting(page, 'colour_marks'), 1);
  await until(page, 'the Continue offer', async () => (await object(page, 'continue_button')).active);
  await touch(page, 'continue_button');
  await until(page, 'the 2D match', async () => (await scene(page)) === 'Ludo');
  const now = (await dump(page)).state;
  for (const [record, field] of savedFields)
    assert.deepEqual(now[record][field], kept[record][field], `${record}.${field}`);
  assert.deepEqual(page.ludoErrors, []);
  await context.close();
});

test('a tab closed mid-match keeps it for Continue in the next tab', async () => {
  const context = await session.browser.newContext(phone);
  let page = await context.newPage();
  await open(page, session.url, '?seed=21&ads=scripted');
  await agree(page);
  await run(page, ['set players 2', 'load main', 'wait 1.5', 'autoplay 15']);
  const saved = (await dump(page)).state.saved_match;
  assert.ok(saved && saved.kind === '3D', 'no 3D match kept');
  await page.evaluate(() => window.ludo.flushed());
  await page.close({ runBeforeUnload: true });
  page = await context.newPage();
  await open(page, session.url, '?ads=scripted');
  await until(page, 'the Continue offer', async () => (await object(page, 'continue_button')).active);
  const again = (await dump(page)).state.saved_match;
  assert.deepEqual(again.state, saved.state);
  await context.close();
});

test('after the first visit the game starts and plays with the network off', async () => {
  const { context, page } = await session.openGame('?ads=scripted');
  // The service worker has every file of the page in its cache.
  await page.waitForFunction(async () => {
    const reg = await navigator.serviceWorker.ready;
    const names = await caches.keys();
    if (!reg.active || names.length === 0) return false;
    const cache = await caches.open(names[0]);
    return (await cache.match('ludo.wasm')) && (await cache.match('ludo.data')) && (await cache.match('./'));
  }, null, { timeout: 60000, polling: 250 });
  await context.setOffline(true);
  await page.reload();
  await firstFrame(page);
  const out = await run(page, ['set my_color 0', 'set is_bot1 0', 'set is_bot2 1', 'set is_bot3 1',
    'set is_bot4 1', 'set is_player_playing1 1', 'set is_player_playing2 1',
    'set is_player_playing3 0', 'set is_player_playing4 0', 'load Ludo', 'wait 1', 'autoplay 30', 'dump']);
  const d = out.find((o) => o.dump).dump;
  assert.equal(d.scene, 'Ludo');
  assert.ok(d.state.game_variables.player_pos.some((p) => p !== 0), 'no pawn moved offline');
  await context.close();
});

test('the page allows its own scripts only: no eval, no inline script, no other origin', async () => {
  const context = await session.browser.newContext(phone);
  const page = await context.newPage();
  const response = await page.goto(session.url);
  const csp = response.headers()['content-security-policy'];
  assert.match(csp, /script-src 'self' 'wasm-unsafe-eval'/);
  await firstFrame(page);
  const result = await page.evaluate(async () => {
    const r = {};
    // A string run as code later, by the page's own timer (the test's own evaluation is
    // exempt from the policy, the page's tasks are not).
    try { setTimeout('window.evalRan = true', 0); } catch (e) { /* refused at once */ }
    const d = document.createElement('script');
    d.src = 'data:text/javascript,window.dataRan=true';
    document.body.appendChild(d);
    await new Promise((resolve) => setTimeout(resolve, 300));
    r.eval = window.evalRan ? 'ran' : 'refused';
    r.dataScript = window.dataRan ? 'ran' : 'refused';
    const s = document.createElement('script');
    s.textContent = 'window.inlineRan = true';
    document.body.appendChild(s);
    r.inline = window.inlineRan ? 'ran' : 'refused';
    try { await fetch('http://localhost:9/'); r.fetch = 'sent'; } catch (e) { r.fetch = 'refused'; }
    r.inlineInPage = [...document.scripts].filter((x) => !x.src).length - 1;
    return r;
  });
  assert.deepEqual(result, { eval: 'refused', dataScript: 'refused', inline: 'refused', fetch: 'refused', inlineInPage: 0 });
  await context.close();
});
