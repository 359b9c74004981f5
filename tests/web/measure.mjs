// Figures of the browser build (a measurement, not a test): the download, gzipped; the time from
// navigation to the first drawn frame and to level 1 taking input, on loopback; the time a frame's
// work takes in headless Chromium at rest and while a node is dragged.
//   node tests/web/measure.mjs SITE-FOLDER
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join, extname } from 'node:path';
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const site = process.argv[2];
if (!site || !existsSync(join(site, 'shelfsort.wasm'))) {
  console.error('usage: node tests/web/measure.mjs SITE-FOLDER (scripts/run-web --build-only prints it)');
  process.exit(2);
}
let total = 0;
for (const f of ['shelfsort.wasm', 'shelfsort.js', 'shelfsort.data', 'index.html']) {
  const raw = readFileSync(join(site, f));
  const gz = gzipSync(raw, { level: 9 }).length;
  total += gz;
  console.log(`${f.padEnd(16)} ${(raw.length / 1e6).toFixed(2)} MB, gzipped ${(gz / 1e6).toFixed(2)} MB`);
}
console.log(`download, gzipped: ${(total / 1e6).toFixed(2)} MB`);

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((req, res) => {
  const name = req.url.split('?')[0] === '/' ? 'index.html' : req.url.split('?')[0].slice(1);
  const file = join(site, name);
  if (name.includes('..') || !existsSync(file)) return res.writeHead(404).end();
  res.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const exe = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const browser = await chromium.launch({ executablePath: exe, args: process.getuid() === 0 ? ['--no-sandbox'] : [], headless: true });
const context = await browser.newContext({ viewport: { width: 450, height: 800 } });
// Each animation frame's callback timed: the game's work of that frame.
await context.addInitScript(() => {
  window.frameWork = [];
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const start = performance.now();
    cb(t);
    window.frameWork.push(performance.now() - start);
  });
});
const page = await context.newPage();
const state = () => page.evaluate(() => (window.Module && Module.calledRun ? JSON.parse(Module.UTF8ToString(Module._shelfsort_state())) : null));
const t0 = Date.now();
await page.goto(`http://127.0.0.1:${server.address().port}/?telemetry=off&seed=1`);
let firstFrame = 0, interactive = 0;
for (let i = 0; i < 600 && !interactive; ++i) {
  const s = await state();
  if (s && s.frame > 0 && !firstFrame) firstFrame = Date.now() - t0;
  if (s && s.nextMove) interactive = Date.now() - t0;
  await page.waitForTimeout(10);
}
console.log(`navigation to the first frame: ${firstFrame} ms; to level 1 taking input (after the splash): ${interactive} ms`);

const stats = (list) => {
  const sorted = [...list].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(2)} ms, 95th ${at(0.95).toFixed(2)} ms, max ${sorted[sorted.length - 1].toFixed(2)} ms over ${sorted.length} frames`;
};
await page.waitForTimeout(1500);
await page.evaluate(() => { window.frameWork = []; });
await page.waitForTimeout(3000);
console.log('frame work at rest:     ' + stats(await page.evaluate(() => window.frameWork)));

const s = await state();
const box = await page.locator('#canvas').boundingBox();
const at = (p) => ({ x: box.x + (p.x * box.width) / s.screen.width, y: box.y + ((s.screen.height - p.y) * box.height) / s.screen.height });
const from = at(s.nextMove.from), to = at(s.nextMove.to);
await page.mouse.move(from.x, from.y);
await page.mouse.down();
await page.evaluate(() => { window.frameWork = []; });
for (let i = 0; i < 180; ++i) {  // three seconds of dragging back and forth
  const k = (i % 60) / 60;
  const f = i % 120 < 60 ? k : 1 - k;
  await page.mouse.move(from.x + (to.x - from.x) * f * 0.8, from.y + (to.y - from.y) * f * 0.8);
  await page.waitForTimeout(16);
}
console.log('frame work, dragging:   ' + stats(await page.evaluate(() => window.frameWork)));
await page.mouse.up();
await browser.close();
server.close();
