// The page served by a real zorvik-server at /play/: the start page's link, the headers the
// page gets, and a game whose score is registered through the page's own dialogs, ending
// on the member page in a new tab, and that game's recording re-played by the headless
// runner. Starts its own server on a free port with a temp dir.
// Usage: node register.test.mjs ZORVIK_SERVER_BINARY SITE_DIR REPLAYS_DIR SCREENSHOT_DIR
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import assert from 'node:assert/strict';
import { launchBrowser, playReplay, readReplay } from './support.mjs';

const [serverBin, siteDir, replaysDir, shots] = process.argv.slice(2);
if (!serverBin || !existsSync(serverBin)) {
  console.log(`SKIPPED: no zorvik-server at "${serverBin}" (build the release preset first)`);
  process.exit(77);
}
const browser = await launchBrowser();
mkdirSync(shots, { recursive: true });
const dir = mkdtempSync(join(tmpdir(), 'zorvik-web-'));
const common = ['--data-dir', dir, '--argon-ops', '1', '--argon-mem-kib', '8192'];
execFileSync(serverBin, [...common, 'members', 'add', 'ann@example.org', 'Ann', '--confirmed'],
  { input: 'secret1\n' });
const server = spawn(serverBin, [...common, '--listen', '127.0.0.1:0', '--port-file', join(dir, 'port'),
  '--access-log', 'false', '--web-dir', siteDir], { stdio: ['ignore', 'ignore', 'inherit'] });
let port = 0;
for (let i = 0; i < 400 && !port; i++) {
  await new Promise((r) => setTimeout(r, 25));
  if (existsSync(join(dir, 'port'))) port = parseInt(readFileSync(join(dir, 'port'), 'utf8'), 10) || 0;
}
let failed = 0;
const step = async (name, fn) => {
  try { await fn(); console.log(`ok - ${name}`); } catch (e) { failed++; console.log(`not ok - ${name}\n${e.stack}`); }
};

try {
  assert.ok(port, 'server started');
  const base = `http://127.0.0.1:${port}`;
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));

  await step('the start page links the game, which starts under the server\'s policy', async () => {
    await page.goto(`${base}/`);
    await page.click('a:has-text("Play in the browser")');
    await page.waitForURL(`${base}/play/`);
    await page.waitForFunction(() => ((window.zorvikModulePending || {}).zorvikFrames || 0) > 0, null,
      { timeout: 30000 });
    const index = await fetch(`${base}/play/`);
    assert.match(index.headers.get('content-security-policy'), /script-src 'self' 'wasm-unsafe-eval'/);
    const html = await index.text();
    const wasm = /data-wasm="([^"]+)"/.exec(html)[1];
    const w = await fetch(`${base}/play/${wasm}`);
    assert.equal(w.headers.get('content-type'), 'application/wasm');
    assert.match(w.headers.get('cache-control'), /max-age=31536000/);
    assert.deepEqual(errors, []);
  });

  await step('a score registered through the page\'s dialogs ends on the member page', async () => {
    await page.goto(`${base}/play/?test&seed=1`);
    await playReplay(page, readReplay(replaysDir, 'serving/tip_falls_with_wait'));
    const memberPage = context.waitForEvent('page', { timeout: 120000 });
    let result = null, registered = false;
    const passes = page.evaluate(async () => {
      let line = '';
      for (let i = 0; i < 5000; i++) {
        line = await window.zorvikTest.pass();
        if (/scene=title/.test(line) && !/best=0\b/.test(line)) return line;
      }
      return `never got there; the last line: ${line}`;
    }).then((l) => { result = l; });
    const deadline = Date.now() + 120000;
    while (result === null) {
      assert.ok(Date.now() < deadline, 'the game did not get there');
      await Promise.race([passes, page.waitForTimeout(200)]);
      if (result !== null || !(await page.locator('.zw-dialog').count())) continue;
      const dialog = page.locator('.zw-dialog').last();
      if (await dialog.locator('input[type=password]').count()) {
        // The registration: login and the hidden password, sent with Enter.
        await dialog.locator('input[type=text]').first().fill('ann@example.org');
        await dialog.locator('input[type=password]').fill('secret1');
        await page.screenshot({ path: join(shots, 'register.png') });
        assert.equal(await dialog.locator('input[type=password]').inputValue(), 'secret1');
        await page.keyboard.press('Enter');
        registered = true;
        await page.waitForTimeout(500);
      } else if (await dialog.locator('button[data-button="6"]').count()) {
        await page.focus('.zw-dialog button[data-button="6"]');  // Yes: register the score
        await page.keyboard.press('Enter');
      } else if (await dialog.locator('input[type=text]').count()) {
        await dialog.locator('input[type=text]').fill('Ann');  // the high-score table's name
        await page.keyboard.press('Enter');
      } else {
        await page.screenshot({ path: join(shots, 'register-message.png') });
        await page.keyboard.press('Enter');  // a message box: what the server said
      }
    }
    assert.ok(registered, 'the registration dialog was shown');
    const member = await memberPage;
    await member.waitForLoadState();
    await member.screenshot({ path: join(shots, 'member.png'), fullPage: true });
    assert.match(await member.textContent('body'), /Ann/);
    assert.deepEqual(errors, []);
  });

  await step('the start page\'s Watch plays the registered game in the page to its score', async () => {
    // Listed once the server's own re-play has confirmed it.
    const watch = page.locator('.lists a:has-text("Watch")').first();
    const deadline = Date.now() + 120000;
    for (;;) {
      await page.goto(`${base}/`);
      if (await watch.count()) break;
      assert.ok(Date.now() < deadline, 'the registered game was never listed with a Watch link');
      await page.waitForTimeout(500);
    }
    const row = page.locator('.lists tr', { has: page.locator('a:has-text("Watch")') }).first();
    const score = (await row.locator('td.score').innerText()).trim();
    const zvr = await row.locator('a:has-text(".zvr")').getAttribute('href');
    assert.match(zvr, /^\/api\/v1\/recordings\/\d+$/);
    await page.screenshot({ path: join(shots, 'watch-link.png'), fullPage: true });
    await watch.click();
    await page.waitForURL(`${base}/play/?watch=${zvr}`);
    await page.waitForSelector('.zw-banner:visible', { timeout: 30000 });
    assert.match(await page.locator('.zw-banner').innerText(), new RegExp(`Replay . ${score}\\b`));
    await page.screenshot({ path: join(shots, 'watching.png') });
    assert.equal(await page.locator('.zw-dialog').count(), 0, 'no message: the recording was fetched');
    // The same address with the test hook plays it tick by tick to its end.
    await page.goto(`${page.url()}&test&seed=1`);
    await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
    await page.evaluate(() => window.zorvikTest.ready);
    const end = await page.evaluate(async (want) => {
      let best = -1, line = '';
      for (let i = 0; i < 20000; i++) {
        line = await window.zorvikTest.pass();
        best = Math.max(best, +/ score=(\d+)/.exec(line)[1]);
        if (!document.querySelector('.zw-banner') || document.querySelector('.zw-banner').hidden ||
            getComputedStyle(document.querySelector('.zw-banner')).display === 'none') return { best, line, i };
      }
      return { best, line, i: -1 };
    }, score);
    assert.notEqual(end.i, -1, `the recording did not end; the last line: ${end.line}`);
    assert.equal(String(end.best), score, `the watched game ends at ${score}: ${end.line}`);
    assert.deepEqual(errors, []);
  });

  await step('the game recorded in the page re-plays to the same result in the headless runner', async () => {
    const headless = join(dirname(serverBin), '..', 'src', 'zorvik-headless');
    if (!existsSync(headless)) return;
    const kept = await page.evaluate(() => {
      const key = Object.keys(localStorage).find((k) => k.startsWith('zorvik/recordings/'));
      return key ? [key, localStorage.getItem(key)] : null;
    });
    assert.ok(kept, 'the finished game was kept as a recording');
    // The page keeps a file's bytes one character each.
    const file = join(dir, 'page-game.zvr');
    writeFileSync(file, Buffer.from([...kept[1]].map((c) => c.charCodeAt(0))));
    const verdict = execFileSync(headless, ['--verify', file]).toString().trim();
    const score = /_(\d+)\.zvr$/.exec(kept[0])[1];
    assert.match(verdict, new RegExp(`^score=${score} .* match$`));
  });
} finally {
  await browser.close();
  server.kill();
  rmSync(dir, { recursive: true, force: true });
}
console.log(failed ? `${failed} failed` : 'all passed');
process.exit(failed ? 1 : 0);
