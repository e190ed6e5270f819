'use strict';
// The big screen in a browser, end to end on 127.0.0.1: the real program on a pseudo-terminal
// (pty_host) and viewers in headless chromium without WebAssembly. The viewer's canvas is the
// window's picture of the same cells (raster_host draws it with the window's raster), pixel for
// pixel, through a game and in both blink phases, in colour and in monochrome; its cells are the
// terminal's; its notes are the hub's, at their starts; without the code it gets nothing; paused
// for 5 s it is current again at once.
const assert = require('node:assert');
const {spawnSync} = require('node:child_process');
const {test, after} = require('node:test');
const h = require('../web/harness');
const {startHost} = require('./pty_host');

const hosts = [];
let browser;

after(async () => {
  await browser?.close();
  for (const host of hosts) host.kill();
});

// The program, its join screen read: the address and the code.
async function program(environment) {
  const host = startHost(environment);
  hosts.push(host);
  await host.ask('ready');
  const standsAt = async (row, column, text) =>
    (await host.ask(`wait ${row} ${column} ${text}`)) === 'true';
  assert.ok(await standsAt(1, 27, 'SPELEN MET TELEFOONS'));
  const rows = JSON.parse(await host.ask('screen'));
  const address = rows.map((r) => /http:\/\/127\.0\.0\.1:\d+\//.exec(r)).find(Boolean)[0];
  const code = rows.map((r) => /de code in: ([A-Z]{4})/.exec(r)).find(Boolean)[1];
  assert.ok(rows[18].includes(`Op de tv: open ${address}scherm`));
  return {host, address, code, standsAt, screen: async () => JSON.parse(await host.ask('screen'))};
}

async function until(what, check, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A viewer with its errors, and every frame the hub sent it (through the browser's own record).
async function openViewer(url) {
  browser ??= await h.launch(['--js-flags=--jitless']);  // no WebAssembly, as on older televisions
  const page = await (await browser.createBrowserContext()).newPage();
  const viewer = {page, errors: [], frames: []};
  page.on('pageerror', (e) => viewer.errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && viewer.errors.push(m.text()));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.webSocketFrameReceived', ({response}) => {
    try { viewer.frames.push(JSON.parse(response.payloadData)); } catch {}
  });
  viewer.cdp = cdp;
  viewer.connections = 0;
  cdp.on('Network.webSocketCreated', () => ++viewer.connections);
  // Each notes frame as the page got it, with the offset from the hub's clock it had then (read
  // before the page's own handler), and each oscillator: its frequency, its start on the audio
  // clock put on the page's clock, when it was started and the frame it came in. (The device's
  // own latency comes after, as it does after the speaker's timeline.) Each oscillator's stop
  // takes 10 ms of the page's thread, as on a loaded machine or a slow television: the notes
  // placed after it must not be the later for it.
  await page.evaluateOnNewDocument(() => {
    window.noted = {frames: [], started: [], offset: undefined};
    const Socket = window.WebSocket;
    window.WebSocket = Object.assign(function (url) {
      const socket = new Socket(url);
      socket.addEventListener('message', ({data}) => {
        let m;
        try { m = JSON.parse(data); } catch { return; }
        if (m.type === 'clock') window.noted.offset = m.offset;
        if (m.type === 'notes')
          window.noted.frames.push({notes: m.notes, offset: window.noted.offset});
      });
      return socket;
    }, {prototype: Socket.prototype, CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3});
    const {start, stop} = OscillatorNode.prototype;
    OscillatorNode.prototype.start = function (when) {
      const nowMs = performance.now(), pageMs = nowMs + (when - this.context.currentTime) * 1000;
      window.noted.started.push({hz: this.frequency.value, pageMs, nowMs,
                                 frame: window.noted.frames.length - 1});
      return start.call(this, when);
    };
    OscillatorNode.prototype.stop = function (when) {
      for (const busy = performance.now(); performance.now() - busy < 10;) {}
      return stop.call(this, when);
    };
  });
  await page.goto(url);
  return viewer;
}

// What the viewer drew last: its mode canvas (RGBA) and the cells, cursor, display kind and
// console time it drew, read at once.
async function drawn(page) {
  const shot = await page.evaluate(() => {
    const canvas = document.getElementById('mode');
    const data = canvas.getContext('2d').getImageData(0, 0, 720, 400).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000)
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    const d = window.viewer.drawn;
    return d && {rgba: btoa(binary), cells: Array.from(d.cells), cursor: d.cursor, mono: d.mono,
      seconds: d.seconds};
  });
  if (shot) shot.rgba = Buffer.from(shot.rgba, 'base64');
  return shot;
}

// The window's picture of the same page at the same time.
function windowPicture(shot) {
  const hex = shot.cells.map((c) => c.toString(16).padStart(4, '0')).join('');
  const input = `${shot.mono ? 1 : 0} ${shot.seconds} ${shot.cursor.join(' ')} ${hex}\n`;
  const out = spawnSync(process.env.LH_RASTER_HOST, [], {input, maxBuffer: 4 << 20});
  assert.equal(out.status, 0);
  return out.stdout;
}

const blinkPhases = (seconds) => ({
  characters: Math.floor(seconds * 70.086 / 16) % 2 === 0,
  cursor: Math.floor(seconds * 70.086 / 8) % 2 === 0,
});

// The viewer's cells, as text where they are printable ASCII, against the terminal's rows.
function sameText(shot, rows) {
  for (let i = 0; i < 2000; ++i) {
    const code = shot.cells[i] & 255, shown = rows[Math.floor(i / 80)][i % 80] || ' ';
    if (code > 32 && code < 127 && String.fromCharCode(code) !== shown) return false;
  }
  return true;
}

// The viewer shows `rowText` at `row` (1-25, 0 for anywhere) and its canvas is the window's picture of its cells;
// with `phase` ('cursor' or 'characters') once in each of that blink's phases.
async function showsAsTheWindow(game, viewer, row, rowText, phase) {
  const seen = new Set();
  await until(`${rowText} on the viewer, as the window draws it`, async () => {
    const shot = await drawn(viewer.page);
    if (!shot) return false;
    const cells = row ? shot.cells.slice((row - 1) * 80, row * 80) : shot.cells;  // 0: anywhere
    const text = cells.map((c) => String.fromCharCode(c & 255)).join('');
    if (!text.includes(rowText)) return false;
    const picture = windowPicture(shot);
    if (!picture.equals(shot.rgba)) {
      let differ = 0;
      for (let i = 0; i < picture.length; i += 4) if (picture.readUInt32LE(i) !== shot.rgba.readUInt32LE(i)) ++differ;
      throw new Error(`${rowText}: ${differ} pixels differ from the window's`);
    }
    if (!sameText(shot, await game.screen())) return false;  // the screen moved meanwhile
    if (!phase) return true;
    seen.add(blinkPhases(shot.seconds)[phase]);
    return seen.size === 2;
  });
}

// A game for one started from the join screen. The menus throw away the keys typed before they
// stand, so each key waits for its menu.
async function aGameForOne({host, standsAt}) {
  await host.type('\r');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  await host.type('1');
  assert.ok(await standsAt(20, 30, 'Kies het aantal spelers'));
  await host.type('1');
  assert.ok(await standsAt(2, 35, 'Woord : 1'));
}

// The verdict on the first of `words`, those the round's letter band lists, typed in: right,
// unless the band is one that two words of the list share (ZESENVYFTIG, VYFENZESTIG) and the
// round's word was the other.
async function verdictOn(words, {screen}) {
  const verdicts = words.length > 1 ? ['G O E D', 'F O U T'] : ['G O E D'];
  return until(`${verdicts.join(' or ')} for ${words[0]}`, async () => {
    const shown = (await screen())[22].slice(25, 32);
    return verdicts.includes(shown) && shown;
  });
}

test('without the room code a viewer gets nothing', async () => {
  const game = await program();
  // One of the letters a code has, or none a code could have.
  const wrong = [game.code === 'AAAA' ? 'CCCC' : 'AAAA', 'ZZZZ'];
  for (const url of [`${game.address}scherm`, ...wrong.map((w) => `${game.address}scherm/${w}`)]) {
    const viewer = await openViewer(url);
    await until('the question for the code', () => viewer.page.$eval('#ask', (e) => !e.hidden));
    if (!url.endsWith('scherm'))
      await until('the refusal', async () =>
        (await viewer.page.$eval('#refusal', (e) => e.textContent)) === 'Die code klopt niet.');
    await new Promise((r) => setTimeout(r, 500));
    assert.deepEqual(viewer.frames.filter((f) => f.type !== 'refused'), [], url);
    assert.equal(await viewer.page.evaluate(() => window.viewer.drawn), null);
    assert.deepEqual(viewer.errors, []);
  }
  // The code typed in shows the game.
  const viewer = await openViewer(`${game.address}scherm`);
  await viewer.page.type('#code', game.code.toLowerCase());
  await viewer.page.keyboard.press('Enter');
  await showsAsTheWindow(game, viewer, 1, 'SPELEN MET TELEFOONS');
  assert.equal(new URL(viewer.page.url()).pathname, `/scherm/${game.code}`);
});

test('a seated phone switches to the big screen', async () => {
  const game = await program();
  const phone = await openViewer(game.address);
  const boxes = await phone.page.$$('#code input');
  await boxes[0].click();
  await phone.page.keyboard.type(game.code.toLowerCase());
  await phone.page.click('#meedoen');
  await until('the seat', () => phone.page.$eval('#seated', (e) => !e.hidden));
  // The viewer's script has run once its page has loaded: only then is there a picture to read.
  await Promise.all([phone.page.waitForNavigation(), phone.page.click('#viewer')]);
  assert.equal(new URL(phone.page.url()).pathname, `/scherm/${game.code}`);
  await showsAsTheWindow(game, phone, 12, 'Speler 1: telefoon');
});

test('the viewer draws the game as the window does', async () => {
  const game = await program();
  const {host, standsAt} = game;
  const viewer = await openViewer(`${game.address}scherm/${game.code}`);
  assert.equal(await viewer.page.evaluate(() => typeof WebAssembly), 'undefined');

  await showsAsTheWindow(game, viewer, 1, 'SPELEN MET TELEFOONS');
  await host.type('\r');
  await showsAsTheWindow(game, viewer, 20, 'Kies een mogelijkheid');
  await host.type('1');
  assert.ok(await standsAt(20, 30, 'Kies het aantal spelers'));
  await host.type('1');
  assert.ok(await standsAt(2, 35, 'Woord : 1'));
  await showsAsTheWindow(game, viewer, 2, 'Woord : 1');
  await showsAsTheWindow(game, viewer, 2, 'Woord : 1');  // a later step of the reveal
  const words = (await host.ask('word')).trim().split(' ');
  await host.type(' ');
  assert.ok(await standsAt(19, 26, 'Speler 1'));
  await showsAsTheWindow(game, viewer, 19, 'Speler 1', 'cursor');
  await host.type(words[0] + '\r');
  await showsAsTheWindow(game, viewer, 23, await verdictOn(words, game));

  await host.type('\x1b');
  assert.ok(await standsAt(13, 30, 'Spel afbreken? (J/N)'));
  await showsAsTheWindow(game, viewer, 13, 'Spel afbreken? (J/N)');
  await host.type('J');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  assert.deepEqual(viewer.errors, []);
});

test('a whole game for one to its result, as the window draws it', async () => {
  const game = await program();
  const {host, standsAt} = game;
  const viewer = await openViewer(`${game.address}scherm/${game.code}`);
  await aGameForOne(game);
  for (let round = 1; round <= 10; ++round) {
    assert.ok(await standsAt(2, 35, `Woord : ${round}`),
              `round ${round}:\n${(await game.screen()).join('\n')}`);
    assert.ok(await standsAt(18, 7, 'DRUK OP DE VOLGENDE TOETS'));
    const words = (await host.ask('word')).trim().split(' ');
    await host.type(' ');
    assert.ok(await standsAt(19, 26, 'Speler 1'));
    await host.type(words[0] + '\r');
    await verdictOn(words, game);
  }
  await showsAsTheWindow(game, viewer, 0, 'UITSLAG');
  assert.deepEqual(viewer.errors, []);
});

test('the viewer plays the notes the hub has from the speaker, at their starts', async () => {
  const game = await program();
  const viewer = await openViewer(`${game.address}scherm/${game.code}`);
  await viewer.page.mouse.move(5, 5);  // the buttons show after a move
  await viewer.page.click('#sound');
  await until('sound on', () => viewer.page.$eval('#sound', (e) => e.hidden));
  await aGameForOne(game);
  const behind = await viewer.page.evaluate(() => window.viewer.behindMs);
  assert.ok(behind >= 0 && behind <= 30, `the viewer's sound ${behind} ms behind, as a speaker's`);
  // The chimes of the reveal's first two steps, each note at its start: the hub's, put on the
  // page's clock by the offset the page had then, and behind. One that the page got to only after
  // that (on a busy machine its frame may come late) starts at once.
  const {frames, started} = await until('two chimes', async () => {
    const noted = await viewer.page.evaluate(() => window.noted);
    return noted.frames.flatMap((f) => f.notes).length >= 6 && noted;
  });
  assert.ok(frames.every((f) => f.offset !== undefined), 'the clock came before the notes');
  const off = [];
  let reachedLate = 0;
  for (const [i, {notes, offset}] of frames.entries()) {
    const played = started.filter((s) => s.frame === i);
    assert.deepEqual(played.map((s) => s.hz), notes.map(([, hz]) => hz));
    for (const [k, [start]] of notes.entries()) {
      const due = start + offset + behind;
      if (played[k].nowMs > due) ++reachedLate;
      off.push(played[k].pageMs - Math.max(due, played[k].nowMs));
    }
  }
  console.log(`notes' starts on the viewer after the hub's, ms: ${off.map((l) => l.toFixed(1)).join(' ')}` +
    ` (${reachedLate} reached after their start)`);
  for (const ms of off) assert.ok(Math.abs(ms) < 5, `a note starts ${ms.toFixed(1)} ms from its start`);
  assert.deepEqual(viewer.errors, []);
});

test('a viewer paused for 5 s is current again at once', async () => {
  const game = await program();
  const viewer = await openViewer(`${game.address}scherm/${game.code}`);
  await showsAsTheWindow(game, viewer, 1, 'SPELEN MET TELEFOONS');
  await aGameForOne(game);
  const pauseMs = 5000;
  await viewer.cdp.send('Debugger.enable');
  await viewer.cdp.send('Debugger.pause');
  await new Promise((r) => setTimeout(r, pauseMs));
  await viewer.cdp.send('Debugger.resume');
  const resumed = Date.now();
  // A viewer that took in what it missed at the pace it came would need as long as it was
  // paused; one that lost its connection meanwhile would connect again.
  await until('the current screen', async () => {
    const shot = await drawn(viewer.page);
    return shot && sameText(shot, await game.screen());
  }, pauseMs);
  console.log(`current again ${Date.now() - resumed} ms after the pause`);
  assert.equal(viewer.connections, 1, 'the viewer kept its connection');
  assert.deepEqual(viewer.errors, []);
});

test('in monochrome, as the window draws it', async () => {
  const game = await program({NO_COLOR: '1'});
  const viewer = await openViewer(`${game.address}scherm/${game.code}`);
  await showsAsTheWindow(game, viewer, 1, 'SPELEN MET TELEFOONS');
  assert.equal((await drawn(viewer.page)).mono, true);
  await game.host.type('\r');
  await showsAsTheWindow(game, viewer, 20, 'Kies een mogelijkheid');
});
