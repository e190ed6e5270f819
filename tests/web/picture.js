'use strict';
// The README's pictures of the page in headless chromium: the menu as a computer's browser window
// shows it, and a round on a phone (Pixel 5) in portrait, with the letters of the answer field,
// and in landscape, with the buzz buttons. Usage: node picture.js <folder>
const path = require('path');
const puppeteer = require('puppeteer-core');
const h = require('./harness');

const isRound = (pixels) => /DRUK OP DE VOLGENDE TOETS/.test(h.screenText(pixels)[17]);
const tap = async (page, label) =>
  (await page.$(`xpath/.//button[normalize-space()="${label}"]`)).tap();

async function phoneRound(browser, url, device, file, answering) {
  const {page} = await h.openGame(browser, url, {test: false});
  await page.emulate(puppeteer.KnownDevices[device]);
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
  await tap(page, 'Spelen');
  await tap(page, '2 spelers');
  await h.waitForScreen(page, isRound, 10000, 'a round');
  if (answering) {
    await tap(page, 'Speler 1');
    await page.waitForFunction(() => document.body.dataset.screen === 'answer');
    for (const letter of 'FIETS') await tap(page, letter);
    await h.waitForScreen(page, (p) => /Woord: FIETS/.test(h.screenText(p)[20]), 5000, 'the word typed');
  }
  await page.screenshot({path: file});
  await page.close();
}

(async () => {
  const folder = process.argv[2];
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const {page} = await h.openGame(browser, server.url, {test: false});
    await page.setViewport({width: 1024, height: 640});
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    await page.screenshot({path: path.join(folder, 'web.png')});
    await page.close();
    await phoneRound(browser, server.url, 'Pixel 5', path.join(folder, 'web-phone-portrait.png'), true);
    await phoneRound(browser, server.url, 'Pixel 5 landscape', path.join(folder, 'web-phone-landscape.png'),
                     false);
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
