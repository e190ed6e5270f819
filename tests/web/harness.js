'use strict';
// What the browser tests and the web benchmarks share: the site served from a local port, Debian's
// chromium started headless, and the screen read back from the canvas's pixels with the PC's font.
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const root = path.resolve(__dirname, '../..');
const site = process.env.LH_WEB_SITE || path.join(root, 'build-web');
// The PC's font as the native build converted it.
const fontFile = process.env.LH_FONT_PSF || path.join(root, 'build/generated/default8x16.psf');

function chromiumPath() {
  for (const dir of (process.env.PATH || '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (fs.existsSync(candidate)) return candidate;
  }
  return null;
}

// Without the site, the browser or the node modules there is nothing to test: skipped (77 for
// ctest), except under CI, which installs them all and so must run the tests.
const missing = [
  [!fs.existsSync(path.join(site, 'index.html')), `the site (${site}): make web`],
  [!fs.existsSync(fontFile), `the font (${fontFile}): make build`],
  [!chromiumPath(), 'chromium on PATH'],
  [!fs.existsSync(path.join(__dirname, 'node_modules/puppeteer-core')), 'npm ci in tests/web'],
].filter(([absent]) => absent).map(([, what]) => what);
if (missing.length) {
  console.error(`web tests: missing ${missing.join(', ')}`);
  process.exit(process.env.CI ? 1 : 77);
}
const puppeteer = require('puppeteer-core');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// The files of the folder `from` (the site), as any static web server would serve them.
function serve(from = site) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(from, name === '/' ? 'index.html' : name);
    if (!file.startsWith(from) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => {
    resolve({url: `http://127.0.0.1:${server.address().port}/`, close: () => {
      server.close();
      server.closeAllConnections();  // the network gone at once, not after the browser's keep-alive
    }});
  }));
}

// `extraArgs` go on chromium's command line after the usual ones.
async function launch(extraArgs = []) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lh-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${userDataDir}`, ...extraArgs,
  ];
  // Chromium's sandbox refuses to run as root; players are never root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, args, ignoreDefaultArgs: ['--headless=new'],
  });
  // The profile goes once chromium has exited, however the test ends.
  browser.process().once('exit', () => {
    fs.rmSync(userDataDir, {recursive: true, force: true, maxRetries: 5});
  });
  return browser;
}

// A page of the game with every error it reports kept in `errors`.
async function openGame(browser, url, {phone = false, test = true} = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('requestfailed', (request) => errors.push(`failed: ${request.url()}`));
  if (phone) await page.emulate(puppeteer.KnownDevices['Pixel 5']);
  await page.goto(url + (test ? '?test' : ''));
  return {page, errors};
}

// Serves the site, starts the browser and opens the game at its menu before a file's tests, and
// closes them after; the fields (page, errors) are there once the tests run.
function useGame(options) {
  const {before, after} = require('node:test');
  const game = {};
  before(async () => {
    game.server = await serve();
    game.browser = await launch();
    Object.assign(game, await openGame(game.browser, game.server.url, options));
    await waitForScreen(game.page, showsMenuLine, 15000, 'the menu');
  });
  after(async () => {
    await game.browser?.close();
    game.server?.close();
  });
  return game;
}

// The PC's font as the build converted it (8x16, 256 glyphs), and the CGA palette.
const font = fs.readFileSync(fontFile).subarray(4, 4 + 4096);
const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// A colour 0xRRGGBB as its palette index; 255 where it is none.
function paletteIndex(rgb) {
  const index = palette.indexOf(rgb);
  return index < 0 ? 255 : index;
}

// The screen as shown, 2000 cells of palette indices, 144 a cell (9x16, row by row), read in the
// page so that only the cells cross over: the screen's canvas with the cursor's own canvas over
// it where it stands. The canvas holds the mode's pixels enlarged by whole pixels: each is read in
// the middle of its enlargement.
async function readPixels(page) {
  const cells = await page.evaluate((palette) => {
    const screen = document.getElementById('screen'), cursor = document.getElementById('cursor');
    const across = screen.width / 720, down = screen.height / 400;
    const canvas = document.createElement('canvas');
    Object.assign(canvas, {width: screen.width, height: screen.height});
    const shown = canvas.getContext('2d');
    shown.drawImage(screen, 0, 0);
    const at = lhPage.cursorAt;
    if (at && !cursor.hidden) shown.drawImage(cursor, at.column * 9 * across, (at.row * 16 + at.top) * down);
    const data = shown.getImageData(0, 0, canvas.width, canvas.height).data;
    const index = new Map(palette.map((rgb, i) => [rgb, i]));
    const out = new Uint8Array(2000 * 144);
    for (let cell = 0; cell < 2000; ++cell) {
      const x0 = (cell % 80) * 9, y0 = Math.floor(cell / 80) * 16;
      for (let y = 0; y < 16; ++y) {
        for (let x = 0; x < 9; ++x) {
          const shownX = (x0 + x) * across + (across >> 1), shownY = (y0 + y) * down + (down >> 1);
          const p = (shownY * canvas.width + shownX) * 4;
          const rgb = data[p] << 16 | data[p + 1] << 8 | data[p + 2];
          out[cell * 144 + y * 9 + x] = index.has(rgb) ? index.get(rgb) : 255;
        }
      }
    }
    return Array.from(out).map((v) => String.fromCharCode(v)).join('');
  }, palette);
  return Uint8Array.from(cells, (c) => c.charCodeAt(0));
}

// The 9x16 bits of a glyph: the ninth column repeats the eighth for the line characters C0-DF.
function glyphBits(code) {
  const bits = [];
  for (let y = 0; y < 16; ++y) {
    const row = font[code * 16 + y];
    for (let x = 0; x < 8; ++x) bits.push(row >> (7 - x) & 1);
    bits.push(code >= 0xc0 && code <= 0xdf ? row & 1 : 0);
  }
  return bits;
}
const glyphs = Array.from({length: 256}, (_, code) => glyphBits(code));
const codeOfBits = new Map();
for (let code = 255; code >= 0; --code) codeOfBits.set(glyphs[code].join(''), code);

// One cell read back: the lowest code whose glyph gives these pixels, with its colours.
function decodeCell(pixels, cell) {
  const p = pixels.subarray(cell * 144, cell * 144 + 144);
  const colours = [...new Set(p)];
  if (colours.length === 1) return {code: 32, fg: colours[0], bg: colours[0]};
  if (colours.length > 2 || colours.includes(255)) return {code: -1, fg: -1, bg: -1};
  for (const [fg, bg] of [[colours[0], colours[1]], [colours[1], colours[0]]]) {
    const code = codeOfBits.get(Array.from(p, (v) => (v === fg ? 1 : 0)).join(''));
    if (code !== undefined) return {code, fg, bg};
  }
  return {code: -1, fg: -1, bg: -1};
}

// The screen as 25 lines of text (CP437 codes below 128 as themselves, others as '?').
function screenText(pixels) {
  const lines = [];
  for (let row = 0; row < 25; ++row) {
    let line = '';
    for (let column = 0; column < 80; ++column) {
      const {code} = decodeCell(pixels, row * 80 + column);
      line += code >= 32 && code < 127 ? String.fromCharCode(code) : code === 0 ? ' ' : '?';
    }
    lines.push(line);
  }
  return lines;
}

// The cells (character | attribute << 8) that differ between the canvas and `expected`; a blinking
// character may stand in either phase.
function differingCells(pixels, expected) {
  const differing = [];
  for (let cell = 0; cell < 2000; ++cell) {
    const code = expected[cell] & 0xff, attribute = expected[cell] >> 8;
    const fg = attribute & 15, bg = attribute >> 4 & 7, blinks = attribute & 0x80;
    const shown = pixels.subarray(cell * 144, cell * 144 + 144);
    const matches = (withGlyph) =>
        glyphs[code].every((bit, i) => shown[i] === (bit && withGlyph ? fg : bg));
    if (!matches(true) && !(blinks && matches(false))) differing.push(cell);
  }
  return differing;
}

// Polls the canvas until `ready(pixels)` holds; gives the pixels, or throws after `ms`.
async function waitForScreen(page, ready, ms = 10000, what = 'the screen') {
  const until = Date.now() + ms;
  for (;;) {
    const pixels = await readPixels(page);
    if (ready(pixels)) return pixels;
    if (Date.now() > until) {
      throw new Error(`timed out waiting for ${what}; the canvas shows:\n${screenText(pixels).join('\n')}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
}

const showsMenuLine = (pixels) => screenText(pixels).some((line) => line.includes('9. Einde'));

// A copy of the site in a temporary folder, removed when the process ends: for a site that is
// broken or rebuilt.
function copySite() {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'lh-site-'));
  fs.cpSync(site, copy, {recursive: true});
  process.once('exit', () => fs.rmSync(copy, {recursive: true, force: true}));
  return copy;
}

function siteFiles() {
  return fs.readdirSync(site);
}

// How much later than the console's time plus the page's own latency a note may start: what
// keeps a note within the 30 ms the native speaker allows, on a loaded machine too.
const allowedLateness = 0.015;  // seconds

function gzippedSize(file) {
  return zlib.gzipSync(fs.readFileSync(path.join(site, file)), {level: 9}).length;
}

// CPU seconds of chromium's processes so far, by their kind (renderer, gpu-process, ...): the
// scheduler's nanoseconds of each thread, since the ticks of /proc/PID/stat (10 ms) are too
// coarse for a blank tab.
function cpuByKind(browserPid) {
  const byKind = {};
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]), own = Number(pid) === browserPid;
      if (!own && !isDescendant(parent, browserPid)) continue;
      let seconds = 0;
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        seconds += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8').split(' ')[0]) / 1e9;
      }
      const kind = own ? 'browser' : (/--type=([\w-]+)/.exec(command) || [, 'other'])[1];
      byKind[kind] = (byKind[kind] || 0) + seconds;
    } catch {
      continue;  // gone meanwhile
    }
  }
  return byKind;
}
function isDescendant(pid, ancestor) {
  for (let p = pid; p > 1; ) {
    if (p === ancestor) return true;
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      p = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      return false;
    }
  }
  return false;
}

module.exports = {
  root, site, serve, launch, openGame, useGame, showsMenuLine, readPixels, paletteIndex, decodeCell, screenText,
  differingCells,
  waitForScreen, chromiumPath, copySite, siteFiles, gzippedSize, allowedLateness, cpuByKind,
};
