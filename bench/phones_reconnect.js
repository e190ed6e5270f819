'use strict';
// A phone in headless chromium that loses the network for 10 s while its player's answer field
// is open: how long after the network returns it is back in its seat with the field as the big
// screen shows it. The big screen is the real program on a pseudo-terminal (pty_host); all on
// 127.0.0.1. Prints "what<TAB>value<TAB>unit" lines for phones_game_bench.cpp.
const h = require('../tests/web/harness');
const puppeteer = require('../tests/web/node_modules/puppeteer-core');
const {startHost} = require('../tests/phones_game/pty_host');

const runs = 5;
const lost = 10000;

async function main() {
  const host = startHost();
  const {ask, type} = host;
  const browser = await h.launch();
  try {
    await ask('ready');
    await ask('wait 1 27 SPELEN MET TELEFOONS');
    const url = await ask('qr');
    const page = await (await browser.createBrowserContext()).newPage();
    await page.emulate(puppeteer.KnownDevices['Pixel 5']);
    // The page's sockets, so that the loss can cut them as a dead network ends a connection.
    await page.evaluateOnNewDocument(() => {
      const Real = WebSocket;
      window.sockets = [];
      window.WebSocket = class extends Real {
        constructor(...args) {
          super(...args);
          window.sockets.push(this);
        }
      };
    });
    await page.goto(url);
    const shown = (id) => page.$eval(`#${id}`, (e) => (e.hidden ? null : e.textContent));
    const until = async (check, ms = 10000) => {
      const end = Date.now() + ms;
      while (!(await check())) {
        if (Date.now() > end) throw new Error('waited in vain');
        await new Promise((r) => setTimeout(r, 5));
      }
    };
    await until(async () => (await shown('me')) === 'Speler 1');
    await type('\r');
    const times = [];
    for (let run = 0; run < runs; ++run) {
      await ask('wait 20 30 Kies een mogelijkheid');
      await type('1');
      await ask('wait 20 30 Kies het aantal spelers');
      await type('1');
      await until(async () => /^DRUK/.test((await shown('buzz')) || ''));
      await (await page.$('#buzz')).tap();
      await until(async () => (await shown('answer')) !== null);
      // The keyboard takes taps once the rest it takes as it appears is over, which it shows.
      await until(() => page.$eval('#keyboard', (e) => e.classList.contains('open') &&
          !e.classList.contains('resting')));
      await (await page.$('xpath/.//button[normalize-space()="K"]')).tap();
      await until(async () => (await shown('field')) === 'K');
      const field = await shown('field');  // as the big screen had it before the loss
      await page.setOfflineMode(true);
      await page.evaluate(() => window.sockets.forEach((socket) => socket.close()));
      await until(async () => (await shown('reconnecting')) !== null);
      await new Promise((r) => setTimeout(r, lost));
      if ((await shown('reconnecting')) === null) throw new Error('the page got through offline');
      const back = Date.now();
      await page.setOfflineMode(false);
      // Not back within 10 s counts as 10 s: the figure then misses its goal.
      await until(async () => (await shown('reconnecting')) === null &&
          (await shown('me')) === 'Speler 1' && (await shown('field')) === field).catch(() => {});
      times.push(Date.now() - back);
      await until(async () => (await shown('reconnecting')) === null, 30000);
      await type('\x1b');
      await ask('wait 13 30 Spel afbreken? (J/N)');
      await type('J');
    }
    times.sort((a, b) => a - b);
    const what = 'reconnect after 10 s of lost network, seat and field back';
    console.log(`${what} (median of ${runs})\t${times[runs >> 1]}\tms`);
    console.log(`${what} (worst of ${runs})\t${times[runs - 1]}\tms`);
    await type('9');
  } finally {
    await browser.close();
    host.kill();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
