// What the browser tests share: the page served on this machine, headless Chromium on a
// phone's viewport with touch, and the game's automation through window.ludo.
'use strict';

const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { before, after } = require('node:test');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const pageDir = process.env.LUDO_WEB_PAGE || path.join(root, 'build-web');
const chromiumPath = process.env.LUDO_CHROMIUM || '/usr/lib/chromium/chromium';
// The desktop build, for the tests that hold the browser's game against it.
const desktopBinary = process.env.LUDO_DESKTOP_BINARY || path.join(root, 'build', 'ludo');

// A phone: 412 x 915 CSS pixels, touch as the pointer.
const phone = { viewport: { width: 412, height: 915 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1 };

// Serves the page on 127.0.0.1 at a free port; resolves to { url, stop }.
function serve() {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [path.join(root, 'scripts', 'serve-web'), '--dir', pageDir,
      '--port', '0', '--quiet'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the page server stopped with status ' + code)));
    readline.createInterface({ input: server.stdout }).once('line', (url) => {
      resolve({ url, stop: () => server.kill() });
    });
  });
}

function launch() {
  return chromium.launch({
    executablePath: chromiumPath,
    // WebGL 2 in a headless browser: SwiftShader, Chromium's software GL.
    args: ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
      '--autoplay-policy=no-user-gesture-required'],
  });
}

// The page server and the browser of one test file: started before its first test and
// stopped after its last, whatever the tests did. `url` and `browser` are there once the
// file's tests run.
function useBrowser() {
  const session = {
    server: null,
    browser: null,
    get url() { return this.server.url; },
    // A fresh context on the phone (`options` over the phone's own), a page in it, and the
    // game opened there with `query`; the test closes the context.
    async openGame(query = '', options = {}) {
      const context = await this.browser.newContext({ ...phone, ...options });
      const page = await context.newPage();
      await open(page, this.url, query);
      return { context, page };
    },
  };
  before(async () => {
    session.server = await serve();
    session.browser = await launch();
  });
  after(async () => {
    if (session.browser) await session.browser.close();
    if (session.server) session.server.stop();
  });
  return session;
}

// Waits for the game's first frame in `page`.
async function firstFrame(page) {
  await page.waitForFunction(() => window.ludo && window.ludo.firstFrameMs && window.ludo.firstFrameMs(),
    null, { timeout: 60000 });
}

// Opens the game in `page` and waits for its first frame. Collects the page's errors, which
// a test then checks are none.
async function open(page, url, query = '') {
  if (!page.ludoErrors) {
    page.ludoErrors = [];
    page.on('pageerror', (e) => page.ludoErrors.push(e.message));
    page.on('console', (m) => {
      if (m.type() === 'error') page.ludoErrors.push(m.text());
    });
  }
  await page.goto(url + query);
  await firstFrame(page);
}

// Runs script lines; returns the JSON lines, parsed. A script error fails the test.
async function run(page, lines) {
  const out = await page.evaluate((l) => window.ludo.runJson(l), Array.isArray(lines) ? lines.join('\n') : lines);
  const error = out.find((o) => o.error);
  if (error) throw new Error(`script error: ${error.error} (line ${error.line}) in:\n${lines}`);
  return out;
}

async function object(page, name) {
  const out = await run(page, `dump_object ${name}`);
  return out.find((o) => o.object).object;
}

async function dump(page) {
  const out = await run(page, 'dump');
  return out.find((o) => o.dump).dump;
}

async function setting(page, key) {
  const out = await run(page, `get ${key}`);
  return out.find((o) => o.setting === key).value;
}

// Polls `check` (an async function returning a truthy value when done) while the page's own
// frames run; fails with `what` after `ms`.
async function until(page, what, check, ms = 20000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await page.waitForTimeout(100);
  }
}

// Touches the screen where the object shows, as a finger does: a 2D control at its centre, a
// 3D object where a tap on it lands (its `screen` point).
async function touch(page, name) {
  const o = await object(page, name);
  if (!o.active) throw new Error(`${name} is not shown`);
  const at = o.screen !== undefined ? o.screen : o.position;
  if (!at) throw new Error(`${name} is not on screen`);
  const [x, y] = await page.evaluate(([cx, cy]) => window.ludo.canvasToPage(cx, cy), [at[0], at[1]]);
  await page.touchscreen.tap(x, y);
}

async function scene(page) {
  return (await dump(page)).scene;
}

module.exports = {
  useBrowser, serve, launch, open, firstFrame, run, object, dump, setting, until, touch, scene, phone,
  desktopBinary,
};
