'use strict';
// A game in the browser with the keyboard, read back from the canvas: the title screen and menu
// cell for cell, a two-player round, a buzz, a wrong answer, the abort back to the menu.
const assert = require('node:assert');
const {execFileSync} = require('node:child_process');
const {test} = require('node:test');
const h = require('./harness');

const menu = JSON.parse(execFileSync(process.env.LH_MENU_SCREEN, {encoding: 'utf8'}));
const ticksPerSecond = 18.2065;
const game = h.useGame();

const showsMenu = (pixels) => h.differingCells(pixels, menu).length === 0;
const text = (pixels) => h.screenText(pixels).join('\n');
// The points at stake: row 23, columns 68-69.
const points = (pixels) => Number(h.screenText(pixels)[22].slice(67, 69));
const score = (pixels, player) => {
  const match = text(pixels).match(new RegExp(`Speler ${player} \\.\\.\\.\\.\\s*(\\d+)`));
  return match ? Number(match[1]) : NaN;
};

test('the title screen and the main menu stand on the canvas cell for cell', async () => {
  const pixels = await h.waitForScreen(game.page, showsMenu, 15000, 'the menu');
  assert.deepStrictEqual(h.differingCells(pixels, menu), []);
});

test('the canvas holds the mode enlarged by whole pixels, at least as large as it is shown', async () => {
  const canvas = await game.page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const {width, height} = canvas, across = width / 720, down = height / 400;
    const data = new Uint32Array(canvas.getContext('2d').getImageData(0, 0, width, height).data.buffer);
    let unevenAt = null;  // a device pixel unlike the first of its mode pixel's block
    for (let y = 0; y < height && !unevenAt; ++y) {
      for (let x = 0; x < width; ++x) {
        const first = (y - y % down) * width + (x - x % across);
        if (data[y * width + x] !== data[first]) {
          unevenAt = [x, y];
          break;
        }
      }
    }
    const shown = canvas.getBoundingClientRect();
    return {width, height, unevenAt, shownWidth: shown.width * devicePixelRatio,
            shownHeight: shown.height * devicePixelRatio};
  });
  assert.ok(Number.isInteger(canvas.width / 720) && Number.isInteger(canvas.height / 400),
      `a canvas of ${canvas.width}x${canvas.height}`);
  assert.ok(canvas.width >= canvas.shownWidth && canvas.height >= canvas.shownHeight,
      `${canvas.width}x${canvas.height} shown at ${canvas.shownWidth}x${canvas.shownHeight}`);
  assert.strictEqual(canvas.unevenAt, null);
});

test('1 and 2 start a two-player game whose arrangements change every 40 ticks', async () => {
  const {page} = game;
  await page.keyboard.press('1');
  await page.keyboard.press('2');
  let pixels = await h.waitForScreen(page, (p) => points(p) === 30, 10000, 'a round at 30');
  assert.match(text(pixels), /Speler 1 \.\.\.\.\s+0/);
  assert.match(text(pixels), /Speler 2 \.\.\.\.\s+0/);
  assert.doesNotMatch(text(pixels), /Speler 3/);
  // When each new value of the points first stands on the canvas, timed in the page.
  const changes = await page.evaluate(() => new Promise((resolve) => {
    const canvas = document.getElementById('screen'), context = canvas.getContext('2d');
    const across = canvas.width / 720, down = canvas.height / 400;
    const times = [];
    let last = null;
    (function look() {
      const shown = context.getImageData(67 * 9 * across, 22 * 16 * down, 18 * across, 16 * down)
          .data.join();
      if (last !== null && shown !== last) times.push(performance.now());
      last = shown;
      if (times.length < 3) requestAnimationFrame(look);
      else resolve(times);
    })();
  }));
  pixels = await h.readPixels(page);
  assert.ok(points(pixels) <= 27, `points ${points(pixels)}`);
  for (let i = 1; i < changes.length; ++i) {
    const ticks = (changes[i] - changes[i - 1]) / 1000 * ticksPerSecond;
    assert.ok(Math.abs(ticks - 40) < 2, `a step of ${ticks.toFixed(2)} ticks`);
  }
});

// Records in the page when the points at stake change on the canvas and when the page is hidden
// and shown again, until `lhWatch.stop()`.
const watchPointsAndVisibility = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen'), context = canvas.getContext('2d');
  const across = canvas.width / 720, down = canvas.height / 400;
  const shown = () => context.getImageData(67 * 9 * across, 22 * 16 * down, 18 * across, 16 * down)
      .data.join();
  const watch = {changes: [], hidden: [], shown: [], stopped: false};
  let last = shown();
  (function look() {
    if (watch.stopped) return;
    const now = shown();
    if (now !== last) watch.changes.push(performance.now());
    last = now;
    requestAnimationFrame(look);
  })();
  document.addEventListener('visibilitychange', () => {
    watch[document.hidden ? 'hidden' : 'shown'].push(performance.now());
  });
  window.lhWatch = watch;
});

test('while the page is hidden the clock stands still, and the round goes on where it was', async () => {
  const {page, browser} = game;
  // Making a tab and reading the whole canvas each hold up the page long enough for a wait of the
  // game to end a tick late: both come before the step that the hiding cuts, whose length counts.
  const other = await browser.newPage();
  await page.bringToFront();
  await page.waitForFunction(() => !document.hidden, {timeout: 5000});
  await watchPointsAndVisibility(page);
  await page.waitForFunction(() => window.lhWatch.changes.length > 0, {timeout: 5000});
  const stake = points(await h.readPixels(page));
  // Hidden once the next step's chime has sounded: a note of it still to come would count as one
  // that sounded while hidden.
  await page.waitForFunction(() => {
    const last = lhPage.sound.log.console.at(-1);
    return window.lhWatch.changes.length > 1 && performance.now() > last.startMs + last.seconds * 1000;
  }, {timeout: 5000});
  await other.bringToFront();
  await new Promise((resolve) => setTimeout(resolve, 3000));  // longer than a step
  const stakeWhileHidden = points(await h.readPixels(page));
  await page.bringToFront();
  const watch = await page.evaluate(() => new Promise((resolve) => {
    const {changes, shown} = window.lhWatch;
    (function look() {
      if (shown.length && changes.some((t) => t > shown[0])) {
        window.lhWatch.stopped = true;
        resolve(window.lhWatch);
      } else {
        setTimeout(look, 10);
      }
    })();
  }));
  await other.close();
  assert.strictEqual(watch.hidden.length, 1, 'the page was hidden once');
  const [hiddenAt] = watch.hidden, [shownAt] = watch.shown;
  const before = watch.changes.filter((t) => t < hiddenAt);
  const after = watch.changes.find((t) => t > shownAt);
  // The step that the hiding cut in two kept its length, less the time it stood still.
  const ticks = (after - before.at(-1) - (shownAt - hiddenAt)) / 1000 * ticksPerSecond;
  assert.ok(Math.abs(ticks - 40) < 2, `a step of ${ticks.toFixed(2)} ticks beside the hiding`);
  assert.strictEqual(stakeWhileHidden, stake - (before.length - 1));
  assert.strictEqual(points(await h.readPixels(page)), stakeWhileHidden - 1);
  // Nothing sounded while hidden; the chime of the step after it sounds in its place.
  await page.waitForFunction((shownAt) => lhPage.sound.log.scheduled.filter((n) => n.startMs > shownAt)
      .length >= 3, {timeout: 5000}, shownAt);
  const {scheduled} = await page.evaluate(() => lhPage.sound.log);
  assert.deepStrictEqual(scheduled.filter((n) => n.startMs > hiddenAt && n.startMs < shownAt), []);
  for (const note of scheduled.filter((n) => n.startMs > shownAt)) {
    assert.ok(note.late < h.allowedLateness, `a note ${(note.late * 1000).toFixed(1)} ms late`);
  }
});

test('Space buzzes for player 1 and a wrong word gives the points to player 2', async () => {
  const {page} = game;
  const before = await h.readPixels(page);
  await page.keyboard.press('Space');
  const field = await h.waitForScreen(page, (p) => /Speler 1/.test(h.screenText(p).slice(16, 24)
      .map((line) => line.slice(3, 56)).join('')), 5000, 'the answer field of player 1');
  const stake = points(field);
  assert.ok(stake <= points(before) && stake >= points(before) - 1, `stake ${stake}`);
  await page.keyboard.type('QQQQQQQQQ');
  await page.keyboard.press('Enter');
  const verdict = await h.waitForScreen(
      page, (p) => h.screenText(p)[22].slice(25, 32) === 'F O U T', 20000, 'F O U T');
  assert.strictEqual(h.screenText(verdict)[22].slice(25, 32), 'F O U T');
  const scored = await h.waitForScreen(page, (p) => score(p, 2) > 0, 5000, 'the score box');
  assert.strictEqual(score(scored, 2), stake);
  assert.strictEqual(score(scored, 1), 0);
});

test('Escape and J end the game and bring the menu back', async () => {
  const {page} = game;
  await page.keyboard.press('Escape');
  await h.waitForScreen(page, (p) => /Spel afbreken\? \(J\/N\)/.test(text(p)), 5000, 'the dialog');
  await page.keyboard.press('j');
  const pixels = await h.waitForScreen(page, showsMenu, 10000, 'the menu again');
  assert.deepStrictEqual(h.differingCells(pixels, menu), []);
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
