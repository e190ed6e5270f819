'use strict';
// The README's picture of a phone's page: headless chromium as a phone opens the join address and
// takes a seat; it says "seated", and once the host has started a game it is photographed with
// its buzz button. Usage: node phone_picture.js URL PNG
const h = require('../tests/web/harness');
const puppeteer = require('../tests/web/node_modules/puppeteer-core');

(async () => {
  const browser = await h.launch();
  try {
    const page = await browser.newPage();
    await page.emulate(puppeteer.KnownDevices['Pixel 5']);
    await page.setViewport({width: 393, height: 740, deviceScaleFactor: 1, isMobile: true,
      hasTouch: true});
    await page.goto(process.argv[2]);
    await page.waitForFunction(() => document.getElementById('me').textContent === 'Speler 1');
    console.log('seated');
    await page.waitForFunction(() => /^DRUK/.test(document.getElementById('buzz').textContent),
        {timeout: 15000});
    await page.screenshot({path: process.argv[3]});
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
