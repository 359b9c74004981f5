// The browser build played in headless Chromium, as a player would: level 1 by real pointer events,
// the save kept across a reload, the session's reports at a backend, and the page's messages for
// what stops or limits it. Run by scripts/test (through scripts/web/test):
//   SHELFSORT_WEB_SITE=<site folder> SHELFSORT_BACKEND=<shelfsort-backend> node --test tests/web/
// Everything listens on 127.0.0.1, is started here and stopped here; every wait is bounded.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, extname, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const site = process.env.SHELFSORT_WEB_SITE;
const backendExe = process.env.SHELFSORT_BACKEND;
const here = new URL('.', import.meta.url).pathname;
const root = normalize(join(here, '..', '..'));
const scratch = mkdtempSync(join(tmpdir(), 'shelfsort-web-test-'));
const adminToken = 'browser-test-token';

// --- helpers -------------------------------------------------------------------------------------

async function until(what, check, seconds = 30, stepMs = 100) {
  const end = Date.now() + seconds * 1000;
  let last;
  while (Date.now() < end) {
    last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, stepMs));
  }
  throw new Error(`timed out after ${seconds} s waiting for ${what}`);
}

// The site over HTTP on a free port; `missing` names files answered with 404.
function serveSite(folder, missing = []) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const name = path === '/' ? 'index.html' : path.slice(1);
    const file = join(folder, name);
    if (missing.includes(name) || name.includes('..') || !existsSync(file)) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The real backend on a free port, with an apps file that allows `origins`.
async function startBackend(origins, name) {
  const apps = JSON.parse(readFileSync(join(root, 'server', 'apps.example.json'), 'utf8'));
  for (const app of apps.apps) app.allowed_origins = origins;
  const appsFile = join(scratch, `${name}-apps.json`);
  writeFileSync(appsFile, JSON.stringify(apps));
  const child = spawn(backendExe, ['--port', '0', '--apps', appsFile, '--db', join(scratch, `${name}.db`),
                                   '--admin-token', adminToken], { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  child.stderr.on('data', () => {});
  const port = await until('the backend to listen', () => {
    const m = out.match(/127\.0\.0\.1:(\d+)/);
    return m ? Number(m[1]) : (child.exitCode !== null ? Promise.reject(new Error('backend ended: ' + out)) : null);
  }, 20);
  return { child, url: `http://127.0.0.1:${port}`, stop: () => child.kill('SIGTERM') };
}

async function api(backend, path) {
  const res = await fetch(`${backend.url}${path}`, { headers: { Authorization: `Bearer ${adminToken}` } });
  return res.ok ? res.json() : null;
}

function chromiumPath() {
  try {
    return execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' }).trim();
  } catch {
    return '';
  }
}

const state = (page) => page.evaluate(() => {
  if (!window.Module || !Module.calledRun) return null;
  return JSON.parse(Module.UTF8ToString(Module._shelfsort_state()));
});

// An engine point (pixels from the bottom left of the game's screen) in the page's CSS pixels.
async function toPage(page, s, p) {
  const box = await page.locator('#canvas').boundingBox();
  return { x: box.x + (p.x * box.width) / s.screen.width, y: box.y + ((s.screen.height - p.y) * box.height) / s.screen.height };
}

// Drags with the mouse as a player moves it.
async function drag(page, move) {
  const s = await state(page);
  const from = await toPage(page, s, move.from);
  const to = await toPage(page, s, move.to);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(to.x, to.y, { steps: 20 });
  await page.waitForTimeout(100);
  await page.mouse.up();
}

// Drags with a finger: touch events through the browser's input, as a touch screen sends them.
async function touchDrag(page, move) {
  const s = await state(page);
  const from = await toPage(page, s, move.from);
  const to = await toPage(page, s, move.to);
  const cdp = await page.context().newCDPSession(page);
  const touch = (type, p) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: p ? [{ x: p.x, y: p.y, id: 1 }] : [] });
  await touch('touchStart', from);
  for (let i = 1; i <= 20; ++i) {
    await touch('touchMove', { x: from.x + ((to.x - from.x) * i) / 20, y: from.y + ((to.y - from.y) * i) / 20 });
    await page.waitForTimeout(16);
  }
  await page.waitForTimeout(100);
  await touch('touchEnd');
  await cdp.detach();
}

// A picture (PNG) of the page around a point: equal pictures mean equal pixels.
async function patch(page, at, half = 12) {
  const png = await page.screenshot({ clip: { x: at.x - half, y: at.y - half, width: 2 * half, height: 2 * half } });
  return png;
}

// --- fixtures ------------------------------------------------------------------------------------

let browser, siteServer, siteOrigin;

before(async () => {
  assert.ok(site && existsSync(join(site, 'shelfsort.wasm')), 'SHELFSORT_WEB_SITE names the built site');
  assert.ok(backendExe && existsSync(backendExe), 'SHELFSORT_BACKEND names the backend executable');
  const exe = chromiumPath();
  assert.ok(exe, 'chromium is on PATH (scripts/deps.txt installs it)');
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];  // its sandbox refuses root
  browser = await chromium.launch({ executablePath: exe, args, headless: true });
  siteServer = await serveSite(site);
  siteOrigin = `http://127.0.0.1:${siteServer.address().port}`;
});

after(async () => {
  if (browser) await browser.close();
  if (siteServer) siteServer.close();
  rmSync(scratch, { recursive: true, force: true });
});

async function openGame(context, query) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${siteOrigin}/?${query}`);
  return { page, errors };
}

// --- the game ------------------------------------------------------------------------------------

test('level 1 by pointer, the save kept across a reload, the reports at the backend', { timeout: 120000 }, async () => {
  const backend = await startBackend([siteOrigin], 'allowed');
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  try {
    const { page, errors } = await openGame(context, `telemetry=${encodeURIComponent(backend.url)}&seed=7`);
    const start = await until('the tutorial of level 1', async () => {
      const s = await state(page);
      return s && s.tutorialRunning && s.nextMove && s.nextMove.from ? s : null;
    });
    assert.equal(start.level, 1);
    assert.equal(start.tutorialLocks, 2, 'two tutorial locks close shelves at the start');
    assert.equal(start.score, 0);
    await page.waitForTimeout(500);  // the board settles
    if (process.env.SHELFSORT_UPDATE_REFERENCES) await page.screenshot({ path: join(root, 'docs', 'web.png') });
    const s0 = await state(page);
    const locks = await Promise.all(s0.tutorialLockPoints.map((p) => toPage(page, s0, p)));
    const lockPixelsBefore = await Promise.all(locks.map((p) => patch(page, p)));

    await drag(page, s0.nextMove);

    const opened = await until('the tutorial locks to open', async () => {
      const s = await state(page);
      return s && s.tutorialLocks === 0 && s.tutorialFinished ? s : null;
    }, 15);
    assert.ok(opened.tutorialLockPoints.length === 2);
    // Level 1 goes on: nodes onto free shelves until a clear raises the score.
    let scored = null;
    const trace = [];
    for (let move = 0; move < 12 && !scored; ++move) {
      // At rest, and with a node waiting (the holders are filled again once all three are used).
      const s = await until('the board to rest with a node to place', async () => {
        const st = await state(page);
        return st && st.settled && (st.nextMove || st.score > 0) ? st : null;
      }, 20);
      trace.push({ score: s.score, next: s.nextMove, locked: s.lockedShelves, scene: s.scene });
      if (s.score > 0) scored = s;
      else if (s.nextMove) await drag(page, s.nextMove);
      else break;
    }
    assert.ok(scored && scored.score > 0, 'the score rose: ' + JSON.stringify(trace));
    await page.waitForTimeout(1000);  // the locks' opening animation ends
    const lockPixelsAfter = await Promise.all(locks.map((p) => patch(page, p)));
    for (let i = 0; i < locks.length; ++i)
      assert.notDeepEqual(lockPixelsAfter[i], lockPixelsBefore[i], `the picture of tutorial lock ${i} changed`);

    // Saved in the browser: the tutorial flag, the level and the money come back after a reload.
    await until('the save to reach IndexedDB', () => page.evaluate(() => Module.shelfsortSyncIdle() && Module.shelfsortSyncs > 0));
    const kept = await state(page);
    await page.reload();
    const back = await until('the game after the reload', async () => {
      const s = await state(page);
      return s && s.scene.startsWith('GameScene') ? s : null;
    });
    assert.equal(back.tutorialFinished, true, 'the tutorial stays done');
    assert.equal(back.level, kept.level);
    assert.equal(back.money, kept.money);
    assert.equal(back.notice, '', 'no save notice: the storage is lasting');
    assert.equal(await page.evaluate(() => Module.shelfsortStorage), 'lasting');

    // The session's reports arrived, signed and from an allowed origin.
    const funnel = await until('the level-1 start report at the backend', async () => {
      const f = await api(backend, '/api/funnel');
      const one = f && f.find((l) => l.level === '1');
      return one && one.starts >= 2 ? f : null;  // one per visit
    }, 30, 250);
    assert.ok(funnel.length >= 1);
    assert.deepEqual(errors, [], 'no script errors in the page');
    assert.equal(await page.evaluate(() => window.shelfsortFailure || ''), '');
  } finally {
    await context.close();
    backend.stop();
  }
});

// --- what stops or limits the game -----------------------------------------------------------------

test('a backend that refuses the page origin: the page says so, the game plays on', { timeout: 120000 }, async () => {
  const backend = await startBackend(['http://127.0.0.1:1'], 'refusing');
  const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
  try {
    const { page } = await openGame(context, `telemetry=${encodeURIComponent(backend.url)}`);
    const notices = await until('the page notice', () => page.evaluate(() => (window.shelfsortNotices || []).join('\n')));
    assert.match(notices, /does not accept reports from this page/);
    await until('level 1', async () => ((await state(page)) || {}).scene?.startsWith('GameScene'));
    const daily = await api(backend, '/api/daily');
    assert.deepEqual(daily, [], 'no report was taken');
  } finally {
    await context.close();
    backend.stop();
  }
});

test('a browser that refuses storage: the game\'s own notice, and it plays on in memory', { timeout: 120000 }, async () => {
  // A phone's dense display: the canvas has twice the pixels of its page size, the pointer still hits.
  const context = await browser.newContext({ viewport: { width: 450, height: 800 }, deviceScaleFactor: 2, hasTouch: true });
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  try {
    const { page, errors } = await openGame(context, 'telemetry=off');
    const s = await until('level 1', async () => {
      const st = await state(page);
      return st && st.tutorialRunning && st.nextMove ? st : null;
    });
    assert.equal(s.screen.width, 900, 'drawn at the display density');
    assert.equal(await page.evaluate(() => Module.shelfsortStorage), 'memory');
    const shown = await until('the save notice', async () => ((await state(page)) || {}).notice, 10);
    assert.equal(shown, "Progress can't be saved on this device right now.");
    // It plays on: the tutorial's move is taken, by touch this time.
    await touchDrag(page, s.nextMove);
    await until('the tutorial locks to open', async () => ((await state(page)) || {}).tutorialLocks === 0, 15);
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});

test('a missing program file or a page opened from a file: a clear message, never a blank page', { timeout: 120000 }, async () => {
  const broken = await serveSite(site, ['shelfsort.wasm']);
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(`http://127.0.0.1:${broken.address().port}/`);
    const text = await until('the failure message', () => page.evaluate(() => window.shelfsortFailure || ''));
    assert.match(text, /shelfsort\.wasm/);
    assert.equal(await page.locator('#message').isVisible(), true);

    const local = await context.newPage();
    await local.goto('file://' + join(site, 'index.html'));
    const fileText = await until('the file message', () => local.evaluate(() => window.shelfsortFailure || ''));
    assert.match(fileText, /web server/);
  } finally {
    await context.close();
    broken.close();
  }
});
