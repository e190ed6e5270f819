'use strict';
// The README's picture of the page: the game's menu in headless chromium, as a player's browser
// window shows it. Usage: node picture.js <png>
const h = require('./harness');

(async () => {
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const {page} = await h.openGame(browser, server.url, {test: false});
    await page.setViewport({width: 1024, height: 640});
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    await page.screenshot({path: process.argv[2]});
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
