'use strict';
// The picture on any screen: whatever the page's size or density, after the browser gave the canvas
// back, only the cells that change sent; and the monochrome display, from the page's switch or the
// system's wish for more contrast, cell for cell as the window draws it.
const assert = require('node:assert');
const {execFileSync} = require('node:child_process');
const {test} = require('node:test');
const h = require('./harness');

const menu = JSON.parse(execFileSync(process.env.LH_MENU_SCREEN, {encoding: 'utf8'}));
// The monochrome menu's pixels in each blink phase, row by row.
const monochromeMenu = execFileSync(process.env.LH_MENU_SCREEN, ['--monochrome'], {encoding: 'utf8'})
    .trim().split('\n').map((line) => Uint8Array.from(line, (digit) => parseInt(digit, 16)));
const game = h.useGame();

const showsMenu = (pixels) => h.differingCells(pixels, menu).length === 0;
// The cells whose pixels (cell by cell, as readPixels gives them) are those of neither phase.
function cellsUnlikeMonochromeMenu(pixels) {
  const unlike = [];
  for (let cell = 0; cell < 2000; ++cell) {
    const x0 = (cell % 80) * 9, y0 = Math.floor(cell / 80) * 16;
    const same = (phase) => {
      for (let i = 0; i < 144; ++i) {
        if (pixels[cell * 144 + i] !== phase[(y0 + Math.floor(i / 9)) * 720 + x0 + i % 9]) return false;
      }
      return true;
    };
    if (!monochromeMenu.some(same)) unlike.push(cell);
  }
  return unlike;
}
const showsMonochromeMenu = (pixels) => cellsUnlikeMonochromeMenu(pixels).length === 0;

// The canvas's size, and where and how large it is shown.
const canvasShape = (page) => page.evaluate(() => {
  const canvas = document.getElementById('screen');
  const shown = canvas.getBoundingClientRect();
  return {width: canvas.width, height: canvas.height, shownWidth: shown.width, shownHeight: shown.height,
          right: shown.right, bottom: shown.bottom};
});

const sizes = [[320, 240], [240, 180], [160, 100], [2400, 1500]];
for (const [width, height] of sizes) {
  test(`a page of ${width} x ${height} shows the whole screen as large as it can`, async () => {
    const {page} = game;
    await page.setViewport({width, height});
    const pixels = await h.waitForScreen(page, showsMenu, 5000, 'the menu');
    assert.deepStrictEqual(h.differingCells(pixels, menu), []);
    const shape = await canvasShape(page);
    assert.ok(shape.shownWidth >= 0.5 * Math.min(width, height * 4 / 3),
        `shown at ${shape.shownWidth} x ${shape.shownHeight}`);
    assert.ok(Math.abs(shape.shownWidth / shape.shownHeight - 4 / 3) < 0.05);
    assert.ok(shape.right <= width && shape.bottom <= height, 'beyond the page');
  });
}

test('a huge page keeps the canvas within what browsers allocate, and the picture whole', async () => {
  const {page} = game;
  await page.setViewport({width: 1600, height: 1200, deviceScaleFactor: 5});  // 48 megapixels
  await page.waitForFunction(() => devicePixelRatio === 5);
  const pixels = await h.waitForScreen(page, showsMenu, 10000, 'the menu');
  assert.deepStrictEqual(h.differingCells(pixels, menu), []);
  const shape = await canvasShape(page);
  assert.ok(shape.width * shape.height <= 32e6, `a canvas of ${shape.width} x ${shape.height}`);
  assert.ok(shape.width > 4 * 720, `a canvas of ${shape.width} x ${shape.height}`);
  await page.setViewport({width: 800, height: 600});
  assert.deepStrictEqual(h.differingCells(await h.waitForScreen(page, showsMenu, 5000, 'the menu'), menu),
      []);
});

test('a move to a denser screen sharpens the picture at once', async () => {
  const {page} = game;
  const client = await page.createCDPSession();
  const metrics = {width: 800, height: 600, mobile: false};
  await client.send('Emulation.setDeviceMetricsOverride', {...metrics, deviceScaleFactor: 1});
  await page.waitForFunction(() => devicePixelRatio === 1);
  const before = await canvasShape(page);
  await client.send('Emulation.setDeviceMetricsOverride', {...metrics, deviceScaleFactor: 3});
  // The emulation changes the density without a word; a real move between screens changes the
  // media's resolution, which the browser tells when it looks at the media again.
  await client.send('Emulation.setEmulatedMedia', {media: 'screen'});
  await page.waitForFunction((width) => document.getElementById('screen').width > width, {timeout: 2000},
      before.width);
  const after = await canvasShape(page);
  assert.strictEqual(after.shownWidth, before.shownWidth);
  assert.ok(after.width >= after.shownWidth * 3 && after.height >= after.shownHeight * 3,
      `${after.width} x ${after.height} shown at ${after.shownWidth} x ${after.shownHeight} x 3`);
  assert.deepStrictEqual(h.differingCells(await h.readPixels(page), menu), []);
  await client.send('Emulation.clearDeviceMetricsOverride');
  await client.send('Emulation.setEmulatedMedia', {media: ''});
  await page.setViewport({width: 800, height: 600});
});

test('a canvas the browser gives back empty is drawn whole again', async () => {
  const {page} = game;
  await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    canvas.getContext('2d').clearRect(0, 0, canvas.width, canvas.height);
    canvas.dispatchEvent(new Event('contextrestored'));
  });
  assert.deepStrictEqual(h.differingCells(await h.readPixels(page), menu), []);
});

// The page blinks the cursor on the canvas by itself: the game draws no cell for it, and the
// screen as read holds it in one phase and not in the other.
test('the page blinks the cursor without the game drawing its cell', async () => {
  const {page} = game;
  await page.keyboard.press('1');
  await page.keyboard.press('1');
  await h.waitForScreen(page, (p) => /DRUK OP DE VOLGENDE TOETS/.test(h.screenText(p)[17]), 10000,
      'the buzz prompt');
  await page.keyboard.press('1');
  await page.waitForFunction(() => lhPage.phase.screen === 'answer', {timeout: 5000});
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
  const seen = await page.evaluate(() => new Promise((resolve) => {
    lhPage.drawLog.length = 0;
    const phases = new Set();
    const look = setInterval(() => phases.add(lhPage.cursorAt.lit), 15);
    setTimeout(() => {
      clearInterval(look);
      resolve({drawn: lhPage.drawLog.slice(), phases: [...phases].sort(), at: lhPage.cursorAt});
    }, 1000);
  }));
  assert.deepStrictEqual(seen.phases, [false, true], 'it blinks');
  const {at} = seen;
  assert.deepStrictEqual([at.row, at.top, at.bottom], [20, 14, 15], 'the field\'s row, scan lines 14-15');
  const x = at.column * 9, y = at.row * 16;
  for (const [left, top, width, height] of seen.drawn) {
    assert.ok(x + 9 <= left || x >= left + width || y + 16 <= top || y >= top + height,
        `the cursor's cell drawn by the game: ${[left, top, width, height]}`);
  }
  // Read again and again: the screen holds the underline in the cursor's colour, or no cursor.
  const colour = h.paletteIndex(parseInt(at.colour.slice(1), 16));
  const read = new Set();
  for (let tries = 0; tries < 50 && read.size < 2; ++tries) {
    const pixels = await h.readPixels(page);
    const cell = Array.from(pixels.subarray((at.row * 80 + at.column) * 144).subarray(0, 144));
    const background = cell[0];
    const lines = cell.slice(14 * 9);
    assert.ok(cell.slice(0, 14 * 9).every((p) => p === background), 'the field\'s cell is empty');
    if (lines.every((p) => p === colour) && colour !== background) read.add('shown');
    else if (lines.every((p) => p === background)) read.add('hidden');
    else assert.fail(`the cursor's lines read as ${lines}`);
  }
  assert.deepStrictEqual([...read].sort(), ['hidden', 'shown']);
  // Where it is seen: over its lines of the screen, also once the window has another size.
  const viewport = page.viewport();
  for (const size of [viewport, {width: 1013, height: 677, deviceScaleFactor: 1.25}]) {
    await page.setViewport(size);
    const placed = await page.waitForFunction(() => {
      const screen = document.getElementById('screen').getBoundingClientRect();
      const shown = document.getElementById('cursor').getBoundingClientRect();
      const {row, column, top, bottom} = lhPage.cursorAt;
      const across = screen.width / 720, down = screen.height / 400;
      const wanted = [screen.left + column * 9 * across, screen.top + (row * 16 + top) * down,
        9 * across, (bottom - top + 1) * down];
      const got = [shown.left, shown.top, shown.width, shown.height];
      return got.every((v, i) => Math.abs(v - wanted[i]) < 0.05) || null;
    }, {timeout: 2000}).catch(() => null);
    assert.ok(placed, `the cursor over its lines at ${size.width}x${size.height}`);
  }
  await page.setViewport(viewport);
  await page.keyboard.press('Escape');  // nothing typed: the field ends
});

// Opens the page in a browser context of its own (its own storage), after `prepare`.
async function freshPage(prepare = async () => {}) {
  const context = await game.browser.createBrowserContext();
  const page = await context.newPage();
  await prepare(page);
  await page.goto(`${game.server.url}?test`);
  return {page, close: () => context.close()};
}

test('the switch gives the monochrome display, cell for cell, and keeps it', async () => {
  const {page, close} = await freshPage();
  try {
    await h.waitForScreen(page, showsMenu, 15000, 'the colour menu');
    await Promise.all([page.waitForNavigation(), page.click('#monochrome')]);
    let pixels = await h.waitForScreen(page, showsMonochromeMenu, 15000, 'the monochrome menu');
    assert.deepStrictEqual(cellsUnlikeMonochromeMenu(pixels), []);
    assert.strictEqual(await page.$eval('#monochrome', (e) => e.getAttribute('aria-pressed')), 'true');
    await page.reload();
    pixels = await h.waitForScreen(page, showsMonochromeMenu, 15000, 'the monochrome menu kept');
    await Promise.all([page.waitForNavigation(), page.click('#monochrome')]);
    await h.waitForScreen(page, showsMenu, 15000, 'the colour menu again');
  } finally {
    await close();
  }
});

test('a system that asks for more contrast gets the monochrome display, unless the switch says not', async () => {
  const moreContrast = async (page) => (await page.createCDPSession())
      .send('Emulation.setEmulatedMedia', {features: [{name: 'prefers-contrast', value: 'more'}]});
  const {page, close} = await freshPage(moreContrast);
  try {
    const pixels = await h.waitForScreen(page, showsMonochromeMenu, 15000, 'the monochrome menu');
    assert.deepStrictEqual(cellsUnlikeMonochromeMenu(pixels), []);
    await Promise.all([page.waitForNavigation(), page.click('#monochrome')]);
    await h.waitForScreen(page, showsMenu, 15000, 'the colour menu');
  } finally {
    await close();
  }
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
