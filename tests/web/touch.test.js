'use strict';
// A phone (Pixel 5): the screen as large as the viewport allows, the buttons beside or under it
// saying what they do on the screen at hand, letters from the on-page keyboard and from the
// phone's own, composed words taken once.
const assert = require('node:assert');
const {test} = require('node:test');
const puppeteer = require('puppeteer-core');
const h = require('./harness');

const game = h.useGame({phone: true});

const button = (label) => `xpath/.//button[normalize-space()="${label}"]`;
const tap = async (label) => (await game.page.$(button(label))).tap();
const asksForBuzz = (pixels) => /DRUK OP DE VOLGENDE TOETS/.test(h.screenText(pixels)[17]);
const screenIs = (screen) =>
  game.page.waitForFunction((screen) => lhPage.phase.screen === screen, {timeout: 10000}, screen);
// The answer field's letters, on row 21.
const answer = (pixels) => (/Woord: ([A-Z]*)/.exec(h.screenText(pixels)[20]) || [])[1];
const labels = () => game.page.$$eval('#screen-keys button', (buttons) =>
    buttons.filter((b) => b.getClientRects().length).map((b) => b.textContent));

// The screen's box and every visible control's, and the viewport.
const layout = () => game.page.evaluate(() => {
  const box = (e) => e.getBoundingClientRect().toJSON();
  const controls = [...document.querySelectorAll('button, input')]
      .filter((e) => e.getClientRects().length).map(box);
  return {screen: box(document.getElementById('screen')), controls, width: innerWidth,
          height: innerHeight, legend: document.getElementById('legend').getClientRects().length};
});
function assertLayout({screen, controls, width, height, legend}, {wide}) {
  if (wide) assert.ok(screen.width >= 0.95 * width, `a screen ${screen.width} of ${width} px wide`);
  else assert.ok(screen.height >= 0.95 * height, `a screen ${screen.height} of ${height} px high`);
  assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.02);
  assert.ok(screen.top >= 0 && screen.top < 1, `the screen ${screen.top} px from the top`);
  assert.ok(controls.length >= 3);
  for (const c of controls) {
    const over = c.left < screen.right && c.right > screen.left && c.top < screen.bottom &&
        c.bottom > screen.top;
    assert.ok(!over, `a control at ${JSON.stringify(c)} over the screen`);
    assert.ok(c.left >= 0 && c.right <= width && c.bottom <= height, 'a control beyond the edge');
  }
  assert.strictEqual(legend, 0, 'the keyboard legend on a phone');
}

test('portrait: the screen the whole width at the top, the buttons under it', async () => {
  const shape = await layout();
  assertLayout(shape, {wide: true});
  assert.ok(shape.controls.every((c) => c.top >= shape.screen.bottom));
});

test('landscape: the screen the whole height, the buttons beside it', async () => {
  const {page} = game;
  await page.emulate(puppeteer.KnownDevices['Pixel 5 landscape']);
  await h.waitForScreen(page, h.showsMenuLine, 5000, 'the menu');
  const shape = await layout();
  assertLayout(shape, {wide: false});
  assert.ok(shape.controls.every((c) => c.left >= shape.screen.right));
  await page.emulate(puppeteer.KnownDevices['Pixel 5']);
});

test('the buttons are the choices of the screen at hand', async () => {
  const {page} = game;
  assert.deepStrictEqual(await labels(), ['Spelen', 'Instrukties', 'Einde']);
  await tap('Instrukties');
  await screenIs('instructions');
  assert.deepStrictEqual(await labels(), ['Vorige', 'Volgende', 'Menu']);
  await tap('Menu');
  await screenIs('menu');
  await tap('Spelen');
  await screenIs('playerCount');
  assert.deepStrictEqual(await labels(), ['1 speler', '2 spelers', '3 spelers', 'Terug']);
  await tap('2 spelers');
  await h.waitForScreen(page, (p) => /Woord :/.test(h.screenText(p)[1]), 10000, 'a round');
  assert.deepStrictEqual(await labels(), ['Speler 1', 'Speler 2', 'Afbreken']);
});

test('the on-page keyboard types a word into the answer field, and Enter judges it', async () => {
  const {page} = game;
  await h.waitForScreen(page, asksForBuzz, 5000, 'the buzz prompt');
  await tap('Speler 1');
  await screenIs('answer');
  assertLayout(await layout(), {wide: true});
  assert.deepStrictEqual(await labels(), []);
  for (const letter of 'QWERTYX') await tap(letter);
  await (await page.$('button[aria-label="Backspace"]')).tap();
  await h.waitForScreen(page, (p) => answer(p) === 'QWERTY', 5000, 'QWERTY in the field');
  await tap('Enter');
  await h.waitForScreen(page, (p) => h.screenText(p)[22].slice(25, 32) === 'F O U T', 20000, 'F O U T');
});

test('a word composed on the phone\'s keyboard gives its letters once, when committed', async () => {
  const {page} = game;
  await h.waitForScreen(page, (p) => /Woord : 2 /.test(h.screenText(p)[1]) && asksForBuzz(p), 20000,
      'the second round');
  await tap('Speler 2');
  await screenIs('answer');
  await page.focus('#letters');
  const before = await page.evaluate(() => lhPage.keyLog.length);
  const client = await page.createCDPSession();
  for (const step of ['f', 'fi', 'fie', 'fiet', 'fiets']) {
    await client.send('Input.imeSetComposition', {text: step, selectionStart: step.length,
                                                 selectionEnd: step.length});
  }
  await client.send('Input.insertText', {text: 'fiets'});
  await h.waitForScreen(page, (p) => answer(p) === 'FIETS', 5000, 'FIETS in the field');
  const given = await page.evaluate((n) => lhPage.keyLog.slice(n), before);
  assert.deepStrictEqual(String.fromCodePoint(...given), 'fiets');
  // Typed key by key, as a keyboard that does not compose sends it.
  for (const c of 'JE') await page.keyboard.sendCharacter(c);
  await h.waitForScreen(page, (p) => answer(p) === 'FIETSJE', 5000, 'FIETSJE in the field');
  assert.strictEqual(await page.$eval('#letters', (e) => e.value), '');
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
