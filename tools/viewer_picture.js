'use strict';
// The README's picture of the big screen in a browser: the real program (on the pseudo-terminal
// of pty_host, LH_PTY_HOST) with a game for two started, and its /scherm in headless chromium
// without WebAssembly at 1280x720, photographed during the round's reveal.
// Usage: LH_PTY_HOST=... node viewer_picture.js FOLDER
const path = require('path');
const h = require('../tests/web/harness');
const {startHost} = require('../tests/phones_game/pty_host');

(async () => {
  const host = startHost();
  const browser = await h.launch(['--js-flags=--jitless']);
  try {
    await host.ask('ready');
    if ((await host.ask('wait 1 27 SPELEN MET TELEFOONS')) !== 'true') throw new Error('no join screen');
    const rows = JSON.parse(await host.ask('screen'));
    const address = rows.map((r) => /http:\/\/127\.0\.0\.1:\d+\//.exec(r)).find(Boolean)[0];
    const code = rows.map((r) => /de code in: ([A-Z]{4})/.exec(r)).find(Boolean)[1];
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 720});
    await page.goto(`${address}scherm/${code}`);
    await host.type('\r');
    await host.type('1');
    await host.type('2');
    if ((await host.ask('wait 2 35 Woord : 1')) !== 'true') throw new Error('no round');
    await new Promise((r) => setTimeout(r, 2500));  // a few steps of the reveal
    await page.evaluate(() => document.getElementById('buttons').hidden = true);
    const file = path.join(process.argv[2], 'viewer.png');
    await page.screenshot({path: file});
    console.log(`${file}: 1280x720`);
  } finally {
    await browser.close();
    host.kill();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
