// The sign-up, login, high-score and send-game pages in a real browser: Debian's chromium
// driven by playwright-core. Starts its own zorvik-server on a free port with a temp data
// dir. Usage: node pages.test.mjs ZORVIK_SERVER_BINARY SCREENSHOT_DIR
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import assert from 'node:assert/strict';

const [serverBin, shots] = process.argv.slice(2);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('SKIPPED: playwright-core not installed here (scripts/bootstrap runs npm ci in server/tests/browser)');
  process.exit(77);
}
const which = (name) => {
  try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { return ''; }
};
const browserPath = which('chromium') || which('chromium-browser');
if (!browserPath) {
  console.log('SKIPPED: chromium not on PATH (Debian package chromium; scripts/bootstrap installs it)');
  process.exit(77);
}
mkdirSync(shots, { recursive: true });
const dir = mkdtempSync(join(tmpdir(), 'zorvik-browser-'));
const common = ['--data-dir', dir, '--argon-ops', '1', '--argon-mem-kib', '8192'];
const admin = (...args) => execFileSync(serverBin, [...common, ...args], { input: '' }).toString();

// Every accepted report in the lists: these pages are about the lists, not the re-plays.
const server = spawn(serverBin, [...common, '--listen', '127.0.0.1:0', '--port-file', join(dir, 'port'),
  '--access-log', 'false', '--lists', 'all'], { stdio: ['ignore', 'ignore', 'inherit'] });
let port = 0;
for (let i = 0; i < 2400 && !port; i++) {  // 60 s: a busy machine starts it slowly
  await new Promise((r) => setTimeout(r, 25));
  if (existsSync(join(dir, 'port'))) port = parseInt(readFileSync(join(dir, 'port'), 'utf8'), 10) || 0;
}
assert.ok(port, 'server started');
const base = `http://127.0.0.1:${port}`;

// The game's report, built the way the game builds it (default key).
const key = [0x5a, 0x6f, 0x72, 0x76, 0x6b, 0x33, 0x36, 0x21];
const scr = (t) => [...Buffer.from(t)].map((b, i) => (b ^ key[i % 8]).toString(16).toUpperCase().padStart(2, '0')).join('');
async function report(login, password, score) {
  const v = [login, '36', password, String(score), '60000', '90000', '1000', 'CPU UNKNOWN Ver 6.1 Build 0',
    '1', '500', `${score}${login}`, String(score + 500), '0A1B2C3D-0001-00FF-ABCD-0123456789EF', '0', '0', '0', '', '', ''];
  const names = ['f1', 'f2', 'f3', 'f4', 'f5', 'f5b', 'f6', 'f7', 'f8', 'f9', 'fa', 'fb', 'fc', 'fd', 'fe', 'ff', 'fg', 'fh', 'fi'];
  const body = names.map((n, i) => `${n}=${i === 1 ? v[i] : scr(v[i])}`).join('&');
  const r = await fetch(`${base}/r0005.asp`, { method: 'POST', body,
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' } });
  return (await r.text()).trim();
}

const browser = await chromium.launch({ executablePath: browserPath, headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'] });
let failed = 0;
const step = async (name, fn) => {
  try { await fn(); console.log(`ok - ${name}`); } catch (e) { failed++; console.log(`not ok - ${name}\n${e.stack}`); }
};
try {
  const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });

  await step('sign-up page sends its mail to the outbox', async () => {
    await page.goto(`${base}/signup`);
    await page.screenshot({ path: join(shots, 'signup.png'), fullPage: true });
    await page.fill('input[name=login]', 'ann@example.org');
    await page.fill('input[name=name]', 'Ann');
    await page.fill('input[name=password]', 'secret1');
    await page.fill('input[name=password2]', 'secret1');
    await page.click('button:has-text("Sign up")');
    await page.waitForSelector('text=Check your mail');
    const list = admin('outbox', 'list');
    assert.match(list, /ann@example.org\tConfirm your Zorvik account/);
  });

  await step('the mailed link confirms and login works', async () => {
    const id = admin('outbox', 'list').split('\t')[0];
    const mail = admin('outbox', 'show', id);
    const link = mail.match(/http:\/\/127\.0\.0\.1:[0-9]+(\/confirm\?token=\S+)/)[1];
    await page.goto(base + link);
    await page.waitForSelector('text=Your account is confirmed');
    await page.goto(`${base}/user/default.asp`);
    await page.screenshot({ path: join(shots, 'login.png'), fullPage: true });
    await page.fill('input[name=login]', 'ann@example.org');
    await page.fill('input[name=password]', 'secret1');
    await page.click('button:has-text("Log in")');
    await page.waitForSelector('text=Your best, Ann');
  });

  await step('a reported score shows in the lists', async () => {
    for (const [login, name, score] of [['bob@example.org', 'Bob', 2400], ['cy@example.org', 'Cy <3', 1800]]) {
      execFileSync(serverBin, [...common, 'members', 'add', login, name, '--confirmed'], { input: 'secret1\n' });
      assert.match(await report(login, 'secret1', score), /^0\r?\n1\r?\n/);
    }
    const reply = await report('ann@example.org', 'secret1', 3150);
    assert.match(reply, /^0\r?\n1\r?\nNew best score registered\r?\nticket=[A-Za-z0-9_-]{43}(\r?\nupload=[A-Za-z0-9_-]{43})?$/);
    await page.goto(`${base}/`);
    const text = await page.textContent('main');
    assert.ok(text.includes('3150') && text.includes('Cy <3'), text);
    await page.screenshot({ path: join(shots, 'highscores.png'), fullPage: true });
    await page.goto(`${base}/user/default.asp`);
    await page.waitForSelector('text=rank 1');
    await page.screenshot({ path: join(shots, 'member.png'), fullPage: true });
  });

  await step('send-game confirmation puts one mail in the outbox', async () => {
    const phone = await browser.newContext({ viewport: { width: 390, height: 760 }, deviceScaleFactor: 2 });
    const p = await phone.newPage();
    await p.goto(`${base}/sendgamefromgame.asp?computerid=0A1B2C3D-0001-00FF-ABCD-0123456789EF&gameid=36&from=ann@example.org&to=friend@example.org`);
    await p.screenshot({ path: join(shots, 'sendgame-phone.png'), fullPage: true });
    await p.click('button:has-text("Send")');
    await p.waitForSelector('text=on its way');
    assert.match(admin('outbox', 'list'), /friend@example.org\tA game for you/);
    await p.goto(`${base}/`);
    await p.screenshot({ path: join(shots, 'highscores-phone.png'), fullPage: true });
    await phone.close();
  });

  await step('no script or style errors in the console', async () => {
    assert.deepEqual(errors, []);
  });
} finally {
  await browser.close();
  server.kill('SIGTERM');
  rmSync(dir, { recursive: true, force: true });
}
console.log(`${4 + 1 - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
