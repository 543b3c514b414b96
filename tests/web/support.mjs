// What the page's tests and benchmarks share: the browser, and the golden replays played in
// the page through its test hook.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

// Debian's chromium through playwright-core; exits 77 (skipped) when either is missing.
export async function launchBrowser() {
  let chromium;
  try {
    // The server's browser tests install it; the page's tests use the same copy.
    ({ chromium } = await import(join(root, 'server/tests/browser/node_modules/playwright-core/index.mjs')));
  } catch {
    console.log('SKIPPED: playwright-core not installed here (scripts/bootstrap runs npm ci in server/tests/browser)');
    process.exit(77);
  }
  const which = (name) => {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { return ''; }
  };
  const executablePath = which('chromium') || which('chromium-browser');
  if (!executablePath) {
    console.log('SKIPPED: chromium not on PATH (Debian package chromium; scripts/bootstrap installs it)');
    process.exit(77);
  }
  return chromium.launch({ executablePath, headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
}

const keyNames = { space: 'Space', return: 'Enter', left: 'ArrowLeft', right: 'ArrowRight',
  up: 'ArrowUp', down: 'ArrowDown', f1: 'F1', p: 'KeyP', pause: 'Pause' };

// A replay's seed (from the replays' CMakeLists.txt), ticks, key holds and expected lines.
export function readReplay(dir, name) {
  const list = readFileSync(join(dir, 'CMakeLists.txt'), 'utf8');
  const m = new RegExp(`zorvik_replay\\(${name.replace('/', '\\/')} SEED (\\d+)\\)`).exec(list);
  if (!m) throw new Error(`no seed for ${name}`);
  const replay = { seed: +m[1], ticks: 0, holds: [], expected: [] };
  for (let line of readFileSync(join(dir, `${name}.keys`), 'utf8').split('\n')) {
    line = line.replace(/#.*/, '').trim();
    if (!line) continue;
    const words = line.split(/\s+/);
    if (words[0] === 'ticks') { replay.ticks = +words[1]; continue; }
    const at = /^@(\d+)(?:\.\.(\d+))?$/.exec(words[0]);
    if (!at) throw new Error(`${name}: the page's driver does not play "${line}"`);
    for (const key of words.slice(1)) {
      if (!keyNames[key]) throw new Error(`${name}: no browser key for "${key}"`);
      replay.holds.push({ key: keyNames[key], first: +at[1], last: at[2] ? +at[2] : +at[1] });
    }
  }
  replay.expected = readFileSync(join(dir, `${name}.expected`), 'utf8').split('\n').filter(Boolean);
  return replay;
}

// Plays the replay's ticks in a page opened with "?test&seed=N": keys go down before the
// pass of their first tick and up after the pass of their last, as the headless runner does
// them. Answers the state lines.
export async function playReplay(page, replay) {
  await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
  await page.evaluate(() => window.zorvikTest.ready);
  const keyed = (t) => replay.holds.some((h) => h.first === t || h.last === t);
  const lines = [];
  for (let tick = 1; tick <= replay.ticks;) {
    if (!keyed(tick)) {
      // Ticks without keys run in the page, without a round trip each.
      let n = 0;
      while (tick + n <= replay.ticks && !keyed(tick + n)) n++;
      lines.push(...await page.evaluate(async (count) => {
        const out = [];
        for (let i = 0; i < count; i++) out.push(await window.zorvikTest.pass());
        return out;
      }, n));
      tick += n;
      continue;
    }
    for (const h of replay.holds) if (h.first === tick) await page.keyboard.down(h.key);
    lines.push(await page.evaluate(() => window.zorvikTest.pass()));
    for (const h of replay.holds) if (h.last === tick) await page.keyboard.up(h.key);
    tick++;
  }
  return lines;
}
