'use strict';
// The big screen in headless chromium without WebAssembly, for viewer_bench.cpp, which runs it on
// the far side of a delayed link from the real program and plays the host's part: it says "ready"
// once the page shows the join screen, "menu" once it has measured the menu, and then one figure a
// line, "NAME<TAB>VALUE<TAB>UNIT". Usage: node viewer_bench.js URL
const h = require('../tests/web/harness');

const url = process.argv[2];
const seconds = 10;
const report = (what, value, unit) => console.log(`${what}\t${value.toFixed(3)}\t${unit}`);
const pause = (s) => new Promise((r) => setTimeout(r, s * 1000));
const percentile = (values, p) => values.slice().sort((a, b) => a - b)[Math.floor(p * (values.length - 1))];

// The renderer's share of one core while `page` stands `seconds`.
async function tabCpu(browser) {
  const before = h.cpuByKind(browser.process().pid);
  await pause(seconds);
  const after = h.cpuByKind(browser.process().pid);
  return ((after.renderer || 0) - (before.renderer || 0)) / seconds * 100;
}

(async () => {
  const browser = await h.launch(['--js-flags=--jitless']);
  const blank = await h.launch(['--js-flags=--jitless']);
  try {
    const page = await browser.newPage();
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    const frames = [];
    cdp.on('Network.webSocketFrameReceived', ({response}) => {
      frames.push({at: Date.now(), bytes: Buffer.byteLength(response.payloadData), text: response.payloadData});
    });
    await page.evaluateOnNewDocument(() => {
      window.started = [];
      window.draws = [];
      const start = OscillatorNode.prototype.start;
      OscillatorNode.prototype.start = function (when) {
        window.started.push({hz: this.frequency.value,
          pageMs: performance.now() + (when - this.context.currentTime) * 1000});
        return start.call(this, when);
      };
      const frame = window.requestAnimationFrame;
      window.requestAnimationFrame = (callback) => frame((t) => {
        callback(t);
        if (window.viewer && window.viewer.drawn) window.draws.push(window.viewer.drawn);
      });
    });
    await page.goto(url);
    await page.mouse.move(5, 5);
    await page.click('#sound');
    await page.waitForFunction(() => window.viewer.drawn, {timeout: 10000});
    await pause(2);  // the quick pings: the clock offset stands
    console.log('ready');

    await page.waitForFunction(() => window.viewer.drawn &&
      String.fromCharCode(...window.viewer.drawn.cells.slice(19 * 80 + 29, 19 * 80 + 50).map((c) => c & 255))
        .includes('Kies een mogelijkheid'), {timeout: 10000});
    await pause(12);  // past the viewer's sound going to rest
    const menuCursor = await page.evaluate(() => window.viewer.drawn.cursor[2]);
    const menuFrom = Date.now();
    const menuCpu = await tabCpu(browser);
    const menuBytes = frames.filter((f) => f.at >= menuFrom).reduce((sum, f) => sum + f.bytes, 0);
    const blankPage = await blank.newPage();
    await blankPage.goto('about:blank');
    await pause(2);
    const blankCpu = await tabCpu(blank);
    console.log('menu');

    await page.waitForFunction(() => window.viewer.drawn &&
      String.fromCharCode(...window.viewer.drawn.cells.slice(80 + 34, 80 + 43).map((c) => c & 255))
        .includes('Woord : 1'), {timeout: 10000});
    const revealFrom = Date.now();
    await page.evaluate(() => { window.draws = []; window.started = []; });
    const notesFrom = frames.length;
    await pause(seconds);
    const revealBytes = frames.filter((f) => f.at >= revealFrom).reduce((sum, f) => sum + f.bytes, 0);
    const parsed = frames.map((f) => { try { return JSON.parse(f.text); } catch { return {}; } });
    const offset = parsed.filter((m) => m.type === 'clock').at(-1).offset;
    const {draws, started, behind} = await page.evaluate(() =>
      ({draws: window.draws, started: window.started, behind: window.viewer.behindMs}));
    // Each page the host presented, from then to the viewer's canvas (the first draw of it).
    const latency = [];
    const seen = new Set();
    for (const d of draws) {
      if (seen.has(d.at)) continue;
      seen.add(d.at);
      latency.push(d.drawnMs - (d.at + offset));
    }
    report('present to canvas, p50', percentile(latency, 0.5), 'ms');
    report('present to canvas, p95', percentile(latency, 0.95), 'ms');
    report('bytes a second to a viewer in the reveal', revealBytes / seconds, 'B/s');
    report('bytes a second to a viewer at the menu', menuBytes / seconds, 'B/s');
    const notes = parsed.slice(notesFrom).filter((m) => m.type === 'notes').flatMap((m) => m.notes);
    // Each note against the nearest start of its frequency.
    const off = notes.map(([start, hz]) => Math.min(100, ...started.filter((x) => x.hz === hz)
      .map((x) => Math.abs(x.pageMs - (start + offset + behind)))));
    if (off.length) {
      report('tone start against the speaker\'s, after the offset (median)', percentile(off, 0.5), 'ms');
      report('tone start against the speaker\'s, after the offset (most)', Math.max(...off), 'ms');
    }
    report('the viewer\'s sound behind the timeline, as the speaker\'s', behind, 'ms');
    report(`viewer tab CPU at the menu${menuCursor ? ', its cursor blinking' : ''}`, menuCpu, '%');
    report('blank tab CPU', blankCpu, '%');
  } finally {
    await browser.close();
    await blank.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
