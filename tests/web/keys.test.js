'use strict';
// The keyboard: the DOM's keys become the same DOS keys as on the terminal; the keys the game uses
// (F1-F10 among them) never reach the browser, and the browser keeps its own; leaving in the middle
// of a game asks first.
const assert = require('node:assert');
const {test} = require('node:test');
const h = require('./harness');

const extended = (scan) => 0x110000 + scan;
const game = h.useGame();

// [event.key, modifiers, code given to the console (null: none), kept from the browser]
const cases = [
  ['a', {}, 0x61, true],
  ['A', {shiftKey: true}, 0x41, true],
  ['é', {}, 0xe9, true],
  [' ', {}, 32, true],
  ['1', {}, 0x31, true],
  ['Enter', {}, 13, true],
  ['Tab', {}, 9, true],
  ['Tab', {shiftKey: true}, extended(15), true],
  ['Backspace', {}, 8, true],
  ['Escape', {}, 27, true],
  ['ArrowUp', {}, extended(72), true],
  ['ArrowDown', {}, extended(80), true],
  ['ArrowLeft', {}, extended(75), true],
  ['ArrowRight', {}, extended(77), true],
  ['Home', {}, extended(71), true],
  ['End', {}, extended(79), true],
  ['PageUp', {}, extended(73), true],
  ['PageDown', {}, extended(81), true],
  ['Insert', {}, extended(82), true],
  ['Delete', {}, extended(83), true],
  ['F1', {}, extended(59), true],
  ['F5', {}, extended(63), true],
  ['F10', {}, extended(68), true],
  ['F11', {}, null, false],
  ['F12', {}, null, false],
  ['w', {ctrlKey: true}, null, false],
  ['r', {ctrlKey: true}, null, false],
  ['Shift', {shiftKey: true}, null, false],
  ['Unidentified', {}, null, false],
];

test('each key reaches the console as its DOS key and only the game\'s keys are kept', async () => {
  const results = await game.page.evaluate((cases) => cases.map(([key, modifiers]) => {
    const before = lhPage.keyLog.length;
    const event = new KeyboardEvent('keydown', {key, ...modifiers, bubbles: true, cancelable: true});
    const kept = !document.body.dispatchEvent(event);
    const given = lhPage.keyLog.slice(before);
    return [key, modifiers, given.length ? given : null, kept];
  }), cases);
  assert.deepStrictEqual(results, cases.map(([key, modifiers, code, kept]) =>
      [key, modifiers, code === null ? null : [code], kept]));
});

// Reloads the page, answering the question before leaving with `answer` (accept or dismiss);
// whether it was asked.
async function reload(page, answer) {
  let asked = false;
  const onDialog = (dialog) => {
    asked = dialog.type() === 'beforeunload';
    dialog[answer]();
  };
  page.on('dialog', onDialog);
  try {
    if (answer === 'dismiss') {
      await page.evaluate(() => location.reload());
      await new Promise((resolve) => setTimeout(resolve, 500));
    } else {
      await page.reload();
    }
  } finally {
    page.off('dialog', onDialog);
  }
  return asked;
}

test('with a keyboard the legend of its keys stands under the screen', async () => {
  const legend = await game.page.$eval('#legend', (e) => e.getClientRects().length);
  assert.strictEqual(legend, 1);
});

test('a key typed on the page works the game: 2 opens the instructions, Escape leaves', async () => {
  const {page} = game;
  // A fresh game: the table's keys went to the last one, which they may have started.
  await reload(page, 'accept');
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
  await page.keyboard.press('2');
  await h.waitForScreen(page, (p) => !h.showsMenuLine(p), 5000, 'the instructions');
  await page.keyboard.press('PageDown');
  await page.keyboard.press('Escape');
  await h.waitForScreen(page, h.showsMenuLine, 5000, 'the menu again');
});

const showsPlayerCount = (pixels) => h.screenText(pixels).some((line) => line.includes('3. 3 Spelers'));

test('in a game F5 is the game\'s, a reload asks first and the screen stays on; at the menu not', async () => {
  const {page} = game;
  assert.strictEqual(await page.evaluate(() => lhPage.awake), false);
  await page.keyboard.press('1');
  await h.waitForScreen(page, showsPlayerCount, 5000, 'the player count');
  await page.waitForFunction(() => lhPage.awake, {timeout: 5000});
  const notes = await page.evaluate(() => lhPage.sound.log.console.length);
  await page.keyboard.press('F5');  // the game's error beep, no reload
  await page.waitForFunction((n) => lhPage.sound.log.console.slice(n).some((note) => note.hz === 200),
      {timeout: 5000}, notes);
  assert.strictEqual(await reload(page, 'dismiss'), true, 'not asked before leaving the game');
  assert.ok(showsPlayerCount(await h.readPixels(page)), 'the game was left');
  await page.keyboard.press('Escape');
  await h.waitForScreen(page, h.showsMenuLine, 5000, 'the menu');
  await page.waitForFunction(() => !lhPage.awake, {timeout: 5000});
  assert.strictEqual(await reload(page, 'accept'), false, 'asked before leaving the menu');
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu after the reload');
});

test('9 at the menu ends the program: the last screen stays with a button to start again', async () => {
  const {page} = game;
  assert.strictEqual(await page.$eval('#restart', (e) => e.hidden), true);
  await page.keyboard.press('9');
  await page.waitForSelector('#restart:not([hidden])', {timeout: 5000});
  const pixels = await h.readPixels(page);
  assert.ok(h.screenText(pixels).every((line) => line.trim() === ''), 'a blank last screen');
  await Promise.all([page.waitForNavigation(), page.click('#restart')]);
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'menu');
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
