// The game's web page in Debian's chromium through playwright-core: loading, a scripted game
// against the headless runner's recorded lines, storage over a reload, sound, touch and
// every dialog. Serves the built site itself on a free loopback port.
// Usage: node page.test.mjs SITE_DIR REPLAYS_DIR SCREENSHOT_DIR
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import assert from 'node:assert/strict';
import { serveSite } from './static_server.mjs';
import { readReplay, launchBrowser, playReplay } from './support.mjs';

const [siteDir, replaysDir, shots, recordingFile] = process.argv.slice(2);
const browser = await launchBrowser();
mkdirSync(shots, { recursive: true });
// A recording at /recordings/game.zvr, as the server would offer one to watch.
const { server, base } = await serveSite(siteDir, async (req, res, url) => {
  if (url.pathname !== '/recordings/game.zvr' || !recordingFile) return false;
  const body = readFileSync(recordingFile);
  res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': body.length });
  res.end(body);
  return true;
});
let failed = 0;
// ZORVIK_WEB_ONLY=text runs only the steps whose names contain it.
const only = process.env.ZORVIK_WEB_ONLY || '';
const step = async (name, fn) => {
  if (!name.includes(only)) return;
  try { await fn(); console.log(`ok - ${name}`); } catch (e) { failed++; console.log(`not ok - ${name}\n${e.stack}`); }
};

// A page of its own (fresh storage unless `context` is given), with its console errors.
async function open(query = '', options = {}) {
  const context = options.context || await browser.newContext(
    { viewport: { width: 1000, height: 760 }, acceptDownloads: true, ...(options.contextOptions || {}) });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`${base}/play/${query}`);
  return { context, page, errors };
}
const frames = (page) => page.evaluate(() => (window.zorvikModulePending || {}).zorvikFrames || 0);
const waitFrames = (page, n = 1) => page.waitForFunction(
  (k) => ((window.zorvikModulePending || {}).zorvikFrames || 0) >= k, n, { timeout: 30000 });
// The share of the picture's pixels that are not black.
const litShare = (page) => page.evaluate(() => {
  const c = document.querySelector('canvas.zw-picture');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let lit = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 30) lit++;
  return lit / (d.length / 4);
});
const dialogCount = (page) => page.locator('.zw-dialog').count();
// Passes in the page until a state line matches `want` and not `unless`; whenever a dialog
// holds the pass up, `answer()`.
async function playThroughDialogs(page, want, unless, answer) {
  let result = null;
  const passes = page.evaluate(async ([w, u]) => {
    let line = '';
    for (let i = 0; i < 5000; i++) {
      line = await window.zorvikTest.pass();
      if (new RegExp(w).test(line) && !new RegExp(u).test(line)) return line;
    }
    return `never got there; the last line: ${line}`;
  }, [want.source, unless.source]).then((l) => { result = l; });
  const deadline = Date.now() + 120000;
  while (result === null) {
    if (Date.now() > deadline) throw new Error('the game did not get there');
    await Promise.race([passes, page.waitForTimeout(200)]);
    if (result === null && await dialogCount(page)) await answer();
  }
  return result;
}
const chooseMenu = async (page, command) => {
  await page.evaluate((c) => document.querySelector(`.zw-menu-item[data-command="${c}"]`).click(), command);
};

try {
  await step('the page loads with no console error and draws the title', async () => {
    const { context, page, errors } = await open();
    await waitFrames(page);
    assert.ok(await litShare(page) > 0.5, 'most of the title picture is drawn');
    const box = await page.locator('canvas.zw-picture').boundingBox();
    assert.equal(box.width, 400 * Math.floor(box.width / 400), 'a whole zoom');
    assert.equal(await page.locator('canvas.zw-picture').evaluate((c) => getComputedStyle(c).imageRendering), 'pixelated');
    assert.ok(await page.locator('.zw-menu-head').count() >= 4, 'the menu bar');
    assert.ok(await page.locator('.zw-button').count() >= 6, 'the button column');
    await page.screenshot({ path: join(shots, 'title.png') });
    assert.deepEqual(errors, []);
    // An unchanged picture is not drawn again.
    const before = await frames(page);
    await page.waitForTimeout(500);
    assert.ok(await frames(page) - before < 5, 'the still title is not redrawn every frame');
    await context.close();
  });

  const cases = ['walking/around_the_bar', 'serving/tip_falls_with_wait', 'serving/refill_at_the_bar',
    'music/dancer_asks_for_music', 'warnings/guest_gives_up', 'warnings/dancer_gives_up',
    'round_end/clean_round_raises_level', 'game_over/third_warning', 'f1/new_game_mid_play'];
  for (const name of cases) {
    await step(`replay ${name} matches the headless runner`, async () => {
      const replay = readReplay(replaysDir, name);
      const { context, page, errors } = await open(`?test&seed=${replay.seed}`);
      const lines = await playReplay(page, replay);
      const expected = replay.expected;
      const first = lines.findIndex((l, i) => l !== expected[i]);
      assert.equal(first, -1, first < 0 ? '' :
        `tick ${first + 1} differs:\n  page:     ${lines[first]}\n  headless: ${expected[first]}`);
      assert.equal(lines.length, expected.length);
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

  await step('sound starts with the first key and not before', async () => {
    const { context, page } = await open();
    await waitFrames(page);
    await page.waitForTimeout(300);
    const before = await page.evaluate(() => ({ state: window.zorvikModulePending.zorvikAudio.state,
      blocks: window.zorvikModulePending.zorvikSoundBlocks || 0 }));
    assert.notEqual(before.state, 'running');
    await page.keyboard.press('Space');  // starts a game: its music and effects follow
    await page.waitForFunction(() => window.zorvikModulePending.zorvikAudio.state === 'running' &&
      (window.zorvikModulePending.zorvikSoundBlocks || 0) > 5, null, { timeout: 60000 });
    await page.keyboard.press('ArrowDown');
    await page.waitForTimeout(200);
    await page.keyboard.press('Space');  // a serve, or an empty tray's sound
    await page.waitForFunction(() => window.zorvikModulePending.zorvikSounded === true, null, { timeout: 60000 });
    await context.close();
  });

  await step('a high score and a setting survive a reload of the same page', async () => {
    const context = await browser.newContext({ viewport: { width: 1000, height: 760 } });
    const { page } = await open('', { context });
    await waitFrames(page);
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await waitFrames(page);
    // Automatic pause off through the menu; the check mark and the stored value follow.
    await page.click('.zw-menu-head >> nth=3');
    await page.click('.zw-menu-item[data-command="40225"]');
    await page.waitForFunction(() => !document.querySelector('.zw-menu-item[data-command="40225"]').classList.contains('checked'));
    const stored = await page.evaluate(() => localStorage.getItem('zorvik/machine.reg'));
    assert.match(stored, /^REGEDIT4/);
    // A high score through the test hook's game, then the table after a reload.
    await page.goto(`${base}/play/?test&seed=1`);
    await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
    await page.evaluate(() => window.zorvikTest.ready);
    await playReplay(page, readReplay(replaysDir, 'serving/tip_falls_with_wait'));
    // The guests then wait it out: game over, the question whether to register the score
    // (not now), and the name for the high-score table.
    const line = await playThroughDialogs(page, /scene=title/, /best=0\b/,
      async () => {
        if (await page.locator('.zw-dialog input[type=text]').count()) {
          await page.screenshot({ path: join(shots, 'high-score-name.png') });
          await page.fill('.zw-dialog input[type=text]', 'Webber');
          await page.keyboard.press('Enter');
        } else if (await page.locator('.zw-dialog button[data-button="7"]').count()) {
          await page.focus('.zw-dialog button[data-button="7"]');  // No, by the keyboard
          await page.keyboard.press('Enter');
        } else {
          await page.keyboard.press('Escape');
        }
      });
    assert.match(line, /best=[1-9]/);
    const best = /best=(\d+)/.exec(line)[1];
    await page.goto(`${base}/play/`);
    await waitFrames(page);
    assert.equal(await page.locator('.zw-menu-item[data-command="40225"]').evaluate((e) => e.classList.contains('checked')), false,
      'automatic pause stays off');
    await chooseMenu(page, 40072);
    await page.waitForSelector('.zw-dialog');
    const table = await page.locator('.zw-dialog').innerText();
    assert.match(table, /Webber/);
    assert.match(table, new RegExp(best));
    await page.screenshot({ path: join(shots, 'high-scores.png') });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.zw-dialog'));
    await context.close();
  });

  await step('every dialog of the menu answers Escape and Enter', async () => {
    const { context, page, errors } = await open();
    await waitFrames(page);
    // Information, competition, how to play, high scores, volume, send the game, controls
    // (the registration needs a score: the registration test has it).
    const gone = (what) => page.waitForFunction(() => !document.querySelector('.zw-dialog'), null,
      { timeout: 60000 }).catch(() => { throw new Error(what); });
    // The information texts have only OK, which Enter presses; Escape is Cancel, which they
    // do not have (as on the desktop). The others end with Escape.
    const okOnly = [40002, 40030, 40006];
    for (const command of [40002, 40030, 40006, 40072, 40071, 40031, 40226]) {
      await chooseMenu(page, command);
      await page.waitForSelector('.zw-dialog', { timeout: 60000 });
      await page.screenshot({ path: join(shots, `dialog-${command}.png`) });
      await page.keyboard.press('Escape');
      if (okOnly.includes(command)) {
        await page.waitForTimeout(200);
        assert.equal(await dialogCount(page), 1, `Escape does not close the text of ${command}`);
      } else {
        await gone(`Escape left the dialog of ${command} open`);
        await chooseMenu(page, command);
        await page.waitForSelector('.zw-dialog', { timeout: 60000 });
      }
      await page.keyboard.press('Enter');
      // Enter may lead on to a message box (an empty form, no score yet); Enter answers it,
      // and Escape then leaves the form.
      for (let i = 0; i < 4; i++) {
        await page.waitForTimeout(200);
        if (!await dialogCount(page)) break;
        await page.screenshot({ path: join(shots, `dialog-${command}-after-enter-${i}.png`) });
        await page.keyboard.press(i === 0 ? 'Enter' : 'Escape');
      }
      await gone(`Enter left the dialog of ${command} open`);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  await step('a game controller plays through the Gamepad API, and F12 downloads the picture', async () => {
    const { context, page, errors } = await open('?test&seed=1');
    await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
    await page.evaluate(() => window.zorvikTest.ready);
    // A standard-mapping pad whose buttons the test holds (the browser has no real one).
    await page.evaluate(() => {
      const pad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, value: 0 })) };
      window.testPad = pad;
      navigator.getGamepads = () => [pad];
    });
    const hold = (button, down) => page.evaluate(([b, d]) => { window.testPad.buttons[b].pressed = d; },
      [button, down]);
    await page.evaluate(() => window.zorvikTest.run(3));
    await hold(0, true);  // A: serve, and start on the title
    await page.evaluate(() => window.zorvikTest.run(2));
    await hold(0, false);
    let line = await page.evaluate(() => window.zorvikTest.run(8));
    assert.match(line, /scene=play/);
    await hold(13, true);  // the d-pad's down: the first table
    await page.evaluate(() => window.zorvikTest.run(2));
    await hold(13, false);
    line = await page.evaluate(() => window.zorvikTest.run(8));
    assert.match(line, /cell=0,1/);
    const download = page.waitForEvent('download', { timeout: 10000 });
    await page.keyboard.press('F12');
    await page.evaluate(() => window.zorvikTest.run(3));
    const file = await download;
    assert.match(file.suggestedFilename(), /^Zorvik .*\.png$/);
    const saved = join(shots, 'f12.png');
    await file.saveAs(saved);
    assert.deepEqual([...readFileSync(saved).subarray(1, 4)], [0x50, 0x4e, 0x47], 'a PNG file');
    assert.deepEqual(errors, []);
    await context.close();
  });

  await step('a recording of the page\'s server is watched in the page', async () => {
    if (!recordingFile) return;
    const { context, page, errors } = await open('?watch=%2Frecordings%2Fgame.zvr');
    await waitFrames(page);
    // The band over the picture names the recording, as on the desktop.
    await page.waitForSelector('.zw-banner:visible', { timeout: 15000 });
    assert.match(await page.locator('.zw-banner').innerText(), /Esc/);
    await page.screenshot({ path: join(shots, 'watching.png') });
    // A path of another origin is refused with a message, and the game stays.
    const other = await open('?watch=%2F%2Fexample.org%2Fgame.zvr');
    await other.page.waitForSelector('.zw-dialog', { timeout: 15000 });
    assert.match(await other.page.locator('.zw-dialog').innerText(), /could not be fetched/);
    await other.page.keyboard.press('Enter');
    await other.context.close();
    assert.deepEqual(errors, []);
    await context.close();
  });

  await step('a hidden tab pauses the game as a minimised window does', async () => {
    const { context, page, errors } = await open('?test&seed=1');
    await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
    await page.evaluate(() => window.zorvikTest.ready);
    await page.evaluate(() => window.zorvikTest.run(3));
    await page.keyboard.press('Space');
    let line = await page.evaluate(() => window.zorvikTest.run(20));
    assert.match(line, /scene=play/);
    assert.doesNotMatch(line, /paused=1/);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    line = await page.evaluate(() => window.zorvikTest.run(5));
    assert.match(line, /paused=1/, 'hidden: paused');
    assert.ok(await page.locator('.zw-banner').isVisible(), 'the pause band shows');
    await setHidden(false);
    line = await page.evaluate(() => window.zorvikTest.run(5));
    assert.deepEqual(errors, []);
    await context.close();
  });

  await step('a phone-sized screen shows touch controls that play the game', async () => {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, hasTouch: true,
      isMobile: true, deviceScaleFactor: 2 });
    const { page, errors } = await open('?test&seed=1', { context });
    await page.waitForFunction(() => window.zorvikTest, null, { timeout: 30000 });
    await page.evaluate(() => window.zorvikTest.ready);
    await page.evaluate(() => window.zorvikTest.run(3));
    assert.ok(await page.locator('.zw-touch').isVisible(), 'touch controls are shown');
    const picture = await page.locator('canvas.zw-picture').boundingBox();
    assert.ok(picture.x >= 0 && picture.x + picture.width <= 390, 'the picture fits the screen');
    const pad = await page.locator('.zw-touch').boundingBox();
    assert.ok(pad.y >= picture.y + picture.height - 1 || pad.x >= picture.x + picture.width - 1,
      'the controls are beside or below the picture');
    await page.tap('.zw-touch-space');
    let line = await page.evaluate(() => window.zorvikTest.run(8));
    assert.match(line, /scene=play/);
    await page.tap('.zw-touch-down');
    line = await page.evaluate(() => window.zorvikTest.run(8));
    assert.match(line, /cell=0,1/);
    await page.screenshot({ path: join(shots, 'phone.png') });
    assert.deepEqual(errors, []);
    await context.close();
  });
} finally {
  await browser.close();
  server.close();
}
console.log(failed ? `${failed} failed` : 'all passed');
process.exit(failed ? 1 : 0);
