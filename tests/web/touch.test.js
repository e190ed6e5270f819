'use strict';
// A phone: buttons under the screen for the game's keys, letters through the phone's keyboard.
const assert = require('node:assert');
const {test} = require('node:test');
const h = require('./harness');

const game = h.useGame({phone: true});

const button = (label) => `xpath/.//button[normalize-space()="${label}"]`;
const tap = async (label) => (await game.page.$(button(label))).tap();
const fieldText = (pixels) =>
    h.screenText(pixels).slice(16, 24).map((line) => line.slice(3, 56)).join('\n');

test('the buttons stand under the screen, inside the phone\'s width', async () => {
  const {page} = game;
  const boxes = await page.evaluate(() => {
    const box = (e) => e.getBoundingClientRect().toJSON();
    return {
      screen: box(document.getElementById('screen')),
      keys: box(document.getElementById('touch-keys')),
      buttons: [...document.querySelectorAll('#touch-keys button')].map(box),
      width: innerWidth,
    };
  });
  assert.ok(boxes.buttons.length >= 10);
  assert.ok(boxes.screen.width > 0.9 * boxes.width, `a screen ${boxes.screen.width} px wide`);
  assert.ok(Math.abs(boxes.screen.width / boxes.screen.height - 4 / 3) < 0.02);
  for (const b of boxes.buttons) {
    assert.ok(b.top >= boxes.screen.bottom, 'a button over the screen');
    assert.ok(b.right <= boxes.width, 'a button beyond the edge');
  }
});

test('a tap on Speler 1 buzzes, and a word typed on the phone\'s keyboard is judged', async () => {
  const {page} = game;
  await tap('Speler 1');  // menu: play
  await tap('Speler 2');  // two players
  await h.waitForScreen(page, (p) => /Woord :/.test(h.screenText(p)[1]), 10000, 'a round');
  await new Promise((resolve) => setTimeout(resolve, 300));
  await tap('Speler 1');
  await h.waitForScreen(page, (p) => /Speler 1/.test(fieldText(p)), 5000, 'the field of player 1');
  await page.focus('#letters');
  for (const c of 'QQQQQQQQQ') await page.keyboard.sendCharacter(c);
  assert.strictEqual(await page.$eval('#letters', (e) => e.value), '');
  await h.waitForScreen(page, (p) => /QQQQQQQQQ/.test(fieldText(p)), 5000, 'the typed word');
  await tap('Enter');
  await h.waitForScreen(page, (p) => h.screenText(p)[22].slice(25, 32) === 'F O U T', 20000, 'F O U T');
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
