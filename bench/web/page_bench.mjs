// The page in headless chromium on loopback: time from the start of the navigation to the
// first title picture on the canvas, the bytes the page loaded (raw and as a compressing
// server would send them), and the passes' times (tick, drawing and presenting) while a
// game is played with the keyboard.
//   node page_bench.mjs SITE_DIR [seconds]
import { gzipSync } from 'node:zlib';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { serveSite } from '../../tests/web/static_server.mjs';
import { launchBrowser } from '../../tests/web/support.mjs';

const [siteDir, secondsArg] = process.argv.slice(2);
const seconds = Number(secondsArg || 10);
const browser = await launchBrowser();
const loads = [];
let bytes = 0, compressed = 0;
const { server, base } = await serveSite(siteDir, null);
for (let run = 0; run < 5; run++) {
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await context.newPage();
  const files = [];
  page.on('response', (r) => files.push(new URL(r.url()).pathname.replace('/play/', '') || 'index.html'));
  await page.goto(`${base}/play/`);
  await page.waitForFunction(() => (window.zorvikModulePending || {}).zorvikFirstFrameAt, null, { timeout: 30000 });
  loads.push(await page.evaluate(() => window.zorvikModulePending.zorvikFirstFrameAt));
  if (run === 0) {
    for (const f of files) {
      const data = readFileSync(join(siteDir, f));
      bytes += data.length;
      compressed += gzipSync(data, { level: 9 }).length;
    }
  }
  await context.close();
}
loads.sort((a, b) => a - b);
console.log(`page load to the first title picture: median ${loads[2].toFixed(0)} ms ` +
  `(5 loads: ${loads.map((l) => l.toFixed(0)).join(', ')})`);
console.log(`page bytes loaded: ${bytes} raw, ${compressed} compressed (gzip -9), budget 1500000`);

// Passes while playing: start, then walk the tables serving, as the desktop's benchmark.
const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
const page = await context.newPage();
await page.goto(`${base}/play/`);
await page.waitForFunction(() => (window.zorvikModulePending || {}).zorvikFirstFrameAt, null, { timeout: 30000 });
await page.evaluate(() => { window.zorvikModulePending.zorvikPassTimes = []; });
await page.keyboard.press('Space');
const walk = ['ArrowDown', 'Space', 'ArrowDown', 'Space', 'ArrowUp', 'ArrowUp', 'Space'];
const end = Date.now() + seconds * 1000;
for (let i = 0; Date.now() < end; i++) {
  await page.keyboard.press(walk[i % walk.length]);
  await page.waitForTimeout(400);
}
const times = await page.evaluate(() => window.zorvikModulePending.zorvikPassTimes.slice());
const ticked = await page.evaluate(() => (window.zorvikModulePending.zorvikTickedTimes || []).slice());
const stats = (list) => {
  const s = list.slice().sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return `${s.length} passes, p50 ${at(0.5).toFixed(3)} ms, p99 ${at(0.99).toFixed(3)} ms, max ${s[s.length - 1].toFixed(3)} ms`;
};
console.log(`page pass (every animation frame): ${stats(times)}`);
if (ticked.length) console.log(`page pass with a tick: ${stats(ticked)}`);
await browser.close();
server.close();
