'use strict';
// A whole game on three phones, end to end on 127.0.0.1: player 3 answers every round and the
// other two never buzz, so that players 1 and 2 end equal. The phones list the final ranking as
// the result screen does, ties included, and each says where its player ended.
const assert = require('node:assert');
const {test, before, after} = require('node:test');
const h = require('../web/harness');
const puppeteer = require('../web/node_modules/puppeteer-core');
const {startHost} = require('./pty_host');

let host, browser;
const phones = [];

const ask = (command) => host.ask(command);
const screen = () => host.screen();
const standsAt = (row, column, text) => host.standsAt(row, column, text);
const until = (what, check, ms = 15000) => host.until(what, check, ms);
const text = (page, id) => page.$eval(`#${id}`, (e) => (e.hidden ? null : e.textContent));
const tap = async (page, label) =>
  (await page.$(`xpath/.//button[normalize-space()="${label}"]`)).tap();

before(async () => {
  host = startHost();
  await ask('ready');
  browser = await h.launch();
});

after(async () => {
  await browser?.close();
  host?.kill();
});

test('the final ranking on the phones is the result screen\'s, equal totals included', async () => {
  assert.ok(await standsAt(1, 27, 'SPELEN MET TELEFOONS'));
  const scanned = await ask('qr');
  for (const name of ['Speler 1', 'Speler 2', 'Speler 3']) {
    const page = await (await browser.createBrowserContext()).newPage();
    await page.emulate(puppeteer.KnownDevices['Pixel 5']);
    await page.goto(scanned);
    await until(name, async () => (await text(page, 'me')) === name);
    phones.push(page);
  }
  const three = phones[2];
  await host.type('\r');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  await host.type('1');
  assert.ok(await standsAt(20, 30, 'Kies het aantal spelers'));
  await host.type('3');

  for (let round = 1; round <= 10; ++round) {
    await until(`round ${round}`, async () => (await ask(`wait 2 35 Woord : ${round}`)) === 'true');
    await until(`the buzz of round ${round}`, async () => /^DRUK/.test((await text(three, 'buzz')) || ''));
    const [word] = (await ask('word')).trim().split(' ');
    await (await three.$('#buzz')).tap();
    await until('the field', async () => (await text(three, 'answer')) !== null);
    await until('the keyboard\'s rest', () => three.$eval('#keyboard',  // it takes no taps till then
      (e) => e.classList.contains('open') && !e.classList.contains('resting')));
    for (const letter of [...word, 'OK']) await tap(three, letter);
    await until(`the verdict of round ${round}`, async () => /^(Goed|Fout)/.test(await text(three, 'status')));
  }

  assert.ok(await standsAt(12, 37, 'UITSLAG'));
  const rows = await screen();
  const listed = [15, 16, 17].map((row) => /^ +(\d)\. +Speler (\d) \.+ +(\d+)/.exec(rows[row - 1].slice(25, 54)));
  assert.ok(listed.every(Boolean), rows.slice(14, 17).join('\n'));
  const totals = Object.fromEntries(listed.map((m) => [m[2], Number(m[3])]));
  assert.equal(totals[1], totals[2], 'players 1 and 2 never buzzed: equal');
  const expected = listed.map((m) => `Speler ${m[2]}: ${m[3]}`);
  console.log(`# the result screen lists ${expected.join(', ')}`);
  const places = ['Je bent eerste!', 'Je bent tweede.', 'Je bent derde.'];
  for (const [i, page] of phones.entries()) {
    await until('the ranking', async () =>
      (await page.$$eval('#ranking li', (l) => l.map((e) => e.textContent))).join() === expected.join());
    const place = listed.findIndex((m) => Number(m[2]) === i + 1);
    assert.ok((await text(page, 'personal')).startsWith(places[place]), await text(page, 'personal'));
  }
  await host.type('x');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  await host.type('9');
  assert.equal(await ask('exit'), '0');
});
