'use strict';
// The web page's figures, for the benchmarks (bench/web_bench.cpp): the site's size, the time from
// page load to a complete menu (from the network, and from the service worker after a visit), the
// tab's CPU at the menu and in the answer field, and the latter beside a blank tab's and beside
// the least a blink costs here: a page that only blinks the cursor's lines. One figure a line:
// "<what>\t<value>\t<unit>".
const {execFileSync} = require('node:child_process');
const fs = require('fs');
const path = require('path');
const h = require('./harness');

const menu = JSON.parse(execFileSync(process.env.LH_MENU_SCREEN, {encoding: 'utf8'}));
const loads = 5;
const idleSeconds = 20;
// Before the idle measure: the first second at the menu still holds the browser's work left from
// the start (5 to 17 % of a core here), which is not the menu's.
const settleSeconds = 2;

function report(what, value, unit) {
  console.log(`${what}\t${value}\t${unit}`);
}

function siteSize() {
  const files = h.siteFiles();
  const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(h.site, f)).size, 0);
  report('site size', bytes / 1024, 'KiB');
  report('site size, gzipped', files.reduce((sum, f) => sum + h.gzippedSize(f), 0) / 1024, 'KiB');
}

// From navigation start to the draw that completed the menu, in a fresh browser context (nothing
// cached) each time, and again in it once its service worker keeps the site; the medians of a few
// loads.
async function loadTimes(browser, url) {
  const times = {network: [], kept: []};
  const load = async (page) => {
    await page.goto(`${url}?test`);
    await h.waitForScreen(page, (p) => h.differingCells(p, menu).length === 0, 15000, 'the menu');
    return page.evaluate(() => lhPage.lastDrawMs);
  };
  for (let i = 0; i < loads; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    times.network.push(await load(page));
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      while (registration.active.state !== 'activated') await new Promise((r) => setTimeout(r, 20));
    });
    times.kept.push(await load(page));
    await context.close();
  }
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  report('page load to a complete menu (median)', median(times.network), 'ms');
  report('page load to a complete menu, from the service worker (median)', median(times.kept), 'ms');
}

// The share of one core that the tab (its renderer) and the whole browser use for `seconds` once
// `open` has set a page of a browser of its own where it is to wait, so that no other page's
// leftovers count; returns the two.
async function idleCpu(where, open, seconds = idleSeconds) {
  const browser = await h.launch();
  try {
    await open(browser);
    await new Promise((resolve) => setTimeout(resolve, settleSeconds * 1000));
    const pid = browser.process().pid;
    const before = h.cpuByKind(pid);
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const after = h.cpuByKind(pid);
    const used = (kind) => (after[kind] || 0) - (before[kind] || 0);
    const all = Object.keys(after).reduce((sum, kind) => sum + used(kind), 0);
    const shares = {tab: used('renderer') / seconds * 100, browser: all / seconds * 100};
    report(`tab CPU ${where}`, shares.tab, '%');
    report(`browser CPU ${where}`, shares.browser, '%');
    return shares;
  } finally {
    await browser.close();
  }
}

// The game's page at the menu, then where `prepare` brings it.
function gameAt(url, prepare) {
  return async (browser) => {
    const {page} = await h.openGame(browser, url);
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    await prepare(page);
  };
}

// Where the game's screen and cursor stand and how the cursor blinks.
function cursorOf(page) {
  return page.evaluate(() => {
    const box = (id) => {
      const element = document.getElementById(id), {left, top, width, height} = element.getBoundingClientRect();
      return {width: element.width, height: element.height, left, top, cssWidth: width, cssHeight: height};
    };
    return {screen: box('screen'), cursor: box('cursor'), colour: lhPage.cursorAt.colour,
      period: lhPage.cursorAt.period};
  });
}

// The least a blink costs in this browser, whatever the page around it: the game's screen as a
// canvas drawn once, and over it, where the cursor stands, a canvas of the cursor's size that a
// timer fills and clears at the cursor's rate. Of the ways to blink tried here this was the
// cheapest but one (an opaque small canvas, about a sixth less, which cannot show the screen's
// smoothing through it); an element shown and hidden, a CSS animation, an animated image, SVG and
// the screen's own canvas all cost more.
function blinkingCell(at) {
  return async (browser) => {
    const page = await browser.newPage();
    await page.setContent('<body style="margin:0;background:#000"><canvas id="s"></canvas><canvas id="c"></canvas>');
    await page.evaluate((at) => {
      const place = (canvas, box) => {
        Object.assign(canvas, {width: box.width, height: box.height});
        Object.assign(canvas.style, {position: 'absolute', left: `${box.left}px`, top: `${box.top}px`,
          width: `${box.cssWidth}px`, height: `${box.cssHeight}px`});
        return canvas.getContext('2d', {desynchronized: true});
      };
      const screen = place(document.getElementById('s'), at.screen);
      screen.fillStyle = '#0000aa';
      screen.fillRect(0, 0, at.screen.width, at.screen.height);
      const cursor = place(document.getElementById('c'), at.cursor);
      let lit = false;
      setInterval(() => {
        lit = !lit;
        cursor.clearRect(0, 0, at.cursor.width, at.cursor.height);
        if (!lit) return;
        cursor.fillStyle = at.colour;
        cursor.fillRect(0, 0, at.cursor.width, at.cursor.height);
      }, at.period * 1000 / 2);
    }, at);
  };
}

(async () => {
  siteSize();
  const server = await h.serve();
  try {
    const browser = await h.launch();
    await loadTimes(browser, server.url).finally(() => browser.close());
    await idleCpu('at the menu, silent', gameAt(server.url, async () => {}));
    // A refused key starts the sound; its beep ends and the audio sleeps again.
    await idleCpu('at the menu, sound on', gameAt(server.url, async (page) => {
      await page.keyboard.press('5');
      await page.waitForFunction(() => lhPage.sound.state() === 'suspended', {timeout: 5000});
    }));
    // A player's 25 seconds to answer, the cursor blinking: what the settling and the measure fit
    // in; beside it, in the same run and for as long, a tab with an empty page.
    const answerSeconds = 20 - settleSeconds;
    const blank = await idleCpu('of a blank tab', async (browser) => {
      const page = await browser.newPage();
      await page.goto('about:blank');
    }, answerSeconds);
    let cursor = null;
    const answer = await idleCpu('in the answer field, cursor blinking', gameAt(server.url, async (page) => {
      await page.keyboard.press('1');
      await page.keyboard.press('1');
      await h.waitForScreen(page, (p) => /DRUK OP DE VOLGENDE TOETS/.test(h.screenText(p)[17]), 10000,
          'the buzz prompt');
      await page.keyboard.press('1');
      await h.waitForScreen(page, (p) => /Woord:/.test(h.screenText(p)[20]), 5000, 'the answer field');
      cursor = await cursorOf(page);
    }), answerSeconds);
    const blinkOnly = await idleCpu('of a page that only blinks one cell', blinkingCell(cursor),
        answerSeconds);
    report('tab CPU in the answer field / a blank tab', answer.tab / blank.tab, 'x');
    report('tab CPU in the answer field / a page that only blinks one cell', answer.tab / blinkOnly.tab, 'x');
    report('browser CPU in the answer field / with a blank tab', answer.browser / blank.browser, 'x');
  } finally {
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
