'use strict';
// The page's own words and its longer answer time: a pasted or picked list read by the game's own
// reader with its messages, played, kept until removed; "Ruime tijd" gives the answer field 60
// seconds, and the instructions say so.
const assert = require('node:assert');
const path = require('path');
const {test} = require('node:test');
const h = require('./harness');

const game = h.useGame();
const text = (pixels) => h.screenText(pixels).join('\n');
const points = (pixels) => Number(h.screenText(pixels)[22].slice(67, 69));
const reportLines = (page) => page.$$eval('#words-report li', (items) => items.map((i) => i.textContent));
const inPlay = (page) => page.$eval('#words-in-play', (e) => e.textContent);

// A click that starts the page again, then the menu.
async function reloadingClick(page, selector) {
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
}

test('a refused list says why, and only a list that plays can be taken', async () => {
  const {page} = game;
  assert.strictEqual(await inPlay(page), 'Woorden: de ingebouwde');
  await page.click('#own-words');
  await page.type('#words-text', 'kat\nhond');
  await page.click('#words-check');
  assert.deepStrictEqual(await reportLines(page), [
    'regel 1: KAT heeft 3 letters, een woord heeft er 9 tot 12',
    'regel 2: HOND heeft 4 letters, een woord heeft er 9 tot 12',
    'geplakte lijst heeft geen woord van 9 tot 12 letters',
  ]);
  assert.strictEqual(await page.$eval('#words-use', (b) => b.disabled), true);
  // What was typed went into the list, not to the game.
  assert.deepStrictEqual(await page.evaluate(() => lhPage.keyLog), []);
  await page.click('#words-close');
});

test('a picked file gets the messages --words gives', async () => {
  const {page} = game;
  await page.click('#own-words');
  const input = await page.$('#words-file');
  await input.uploadFile(path.join(h.root, 'data/words/regels.txt'));
  await page.waitForFunction(() => document.querySelectorAll('#words-report li').length > 0);
  assert.deepStrictEqual(await reportLines(page), [
    'regel 10: KOMKOMMER staat al op regel 5',
    'regel 11: KAT heeft 3 letters, een woord heeft er 9 tot 12',
    'regel 12: \'ZOË-ACHTIG\' heeft een teken dat geen letter is',
    'let op: maar 7 woorden, dus in een spel van 10 ronden komen woorden terug',
    '7 woorden spelen mee',
  ]);
  assert.strictEqual(await page.$eval('#words-use', (b) => b.disabled), false);
  await page.click('#words-close');
});

test('a pasted list plays, and stays until it is removed', async () => {
  const {page} = game;
  await page.click('#own-words');
  await page.$eval('#words-text', (area) => {
    area.value = 'Komkommer, kat';
    area.dispatchEvent(new Event('input'));
  });
  await page.click('#words-check');
  assert.deepStrictEqual(await reportLines(page), [
    'regel 1: KAT heeft 3 letters, een woord heeft er 9 tot 12',
    'let op: maar 1 woord, dus in een spel van 10 ronden komen woorden terug',
    '1 woord speelt mee',
  ]);
  await reloadingClick(page, '#words-use');
  assert.strictEqual(await inPlay(page), 'Woorden: geplakte lijst, 1 woord');

  // The only word there is: player 1 buzzes and types it, and scores.
  await page.keyboard.press('1');
  await page.keyboard.press('1');
  await h.waitForScreen(page, (p) => points(p) === 30, 10000, 'a round at 30');
  await page.keyboard.press('1');
  await page.waitForFunction(() => document.body.dataset.screen === 'answer');
  await page.keyboard.type('komkommer');
  await page.keyboard.press('Enter');
  await h.waitForScreen(page, (p) => /Speler 1 \.\.\.\.\s*[1-9]\d*/.test(text(p)), 10000, 'points');
  await page.keyboard.press('Escape');
  await h.waitForScreen(page, (p) => text(p).includes('Spel afbreken? (J/N)'), 5000, 'the question');
  await page.keyboard.press('j');
  await h.waitForScreen(page, h.showsMenuLine, 10000, 'the menu');

  await page.reload();
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
  assert.strictEqual(await inPlay(page), 'Woorden: geplakte lijst, 1 woord');
  await page.click('#own-words');
  await reloadingClick(page, '#words-remove');
  assert.strictEqual(await inPlay(page), 'Woorden: de ingebouwde');
});

test('"Ruime tijd" gives 60 seconds, which the instructions say, and is remembered', async () => {
  const {page} = game;
  await reloadingClick(page, '#roomy-time');
  assert.strictEqual(await page.$eval('#roomy-time', (b) => b.getAttribute('aria-pressed')), 'true');
  await page.keyboard.press('2');
  await page.keyboard.press('PageDown');
  await h.waitForScreen(page, (p) => text(p).includes('eerst drukt op zijn toets heeft 60 seconden de tijd'),
      5000, 'page 2 with 60 seconds');
  await page.keyboard.press('Escape');
  await page.reload();
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
  assert.strictEqual(await page.$eval('#roomy-time', (b) => b.getAttribute('aria-pressed')), 'true');
  await reloadingClick(page, '#roomy-time');
  await page.keyboard.press('2');
  await page.keyboard.press('PageDown');
  await h.waitForScreen(page, (p) => text(p).includes('eerst drukt op zijn toets heeft 25 seconden de tijd'),
      5000, 'page 2 with 25 seconds');
});
