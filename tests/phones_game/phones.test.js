'use strict';
// Phones as buzzers, end to end on 127.0.0.1: the real program on a pseudo-terminal (pty_host)
// and phones in headless chromium. They join by the code the join screen shows, whose QR code
// says the same; two of them play a game (a buzz, a wrong word, a right word) with the scores on
// the phones and on the screen; a third watches the two-player game, a fourth watches all along;
// a mashed buzz types nothing, IJ types Y, a phone held sideways plays; axe-core finds nothing
// wrong on any of their screens; a reload keeps the seat; a freed seat goes to a watcher; the
// program's end is said on every phone, and started again it finds them all in their seats.
const assert = require('node:assert');
const {test, before, after} = require('node:test');
const h = require('../web/harness');
const puppeteer = require('../web/node_modules/puppeteer-core');
const axeSource = require('node:fs').readFileSync(
  require.resolve('../web/node_modules/axe-core/axe.min.js'), 'utf8');
const {startHost} = require('./pty_host');

let host, browser, address, code;
const phones = [];

const ask = (command) => host.ask(command);
const type = (bytes) => host.type(bytes);
const screen = () => host.screen();
const standsAt = (row, column, text) => host.standsAt(row, column, text);
const until = (what, check, ms) => host.until(what, check, ms);

// Every phone a browser context of its own: its own storage, as on its own phone.
async function openPhone(url) {
  const page = await (await browser.createBrowserContext()).newPage();
  const phone = {page, errors: []};
  page.on('pageerror', (e) => phone.errors.push(String(e)));
  await page.emulate(puppeteer.KnownDevices['Pixel 5']);
  await page.goto(url);
  phones.push(phone);
  return phone;
}
const text = (page, id) => page.$eval(`#${id}`, (e) => (e.hidden ? null : e.textContent));
const button = (page, label) => page.$(`xpath/.//button[normalize-space()="${label}"]`);
const tapAll = async (page, labels) => {
  for (const label of labels) await (await button(page, label)).tap();
};
const scoreLine = (player, total) => `Speler ${player} ....${String(total).padStart(3)}`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A keyboard takes taps only once the rest it takes as it appears is over, which it shows.
const keyboardTakesTaps = (page) => until('the keyboard\'s rest', () => page.$eval('#keyboard',
  (e) => e.classList.contains('open') && !e.classList.contains('resting')));
// What axe-core finds wrong on each page as it stands.
async function accessible(pages) {
  for (const page of pages) {
    if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(axeSource);
    const found = await page.evaluate(async () => (await window.axe.run()).violations
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`)));
    assert.deepEqual(found, []);
  }
}

before(async () => {
  host = startHost();
  await ask('ready');
  browser = await h.launch();
});

after(async () => {
  await browser?.close();
  host?.kill();
});

test('the phones join by the code on the join screen, and its QR code says the same', async () => {
  assert.ok(await standsAt(1, 27, 'SPELEN MET TELEFOONS'));
  const rows = await screen();
  address = rows.map((r) => /http:\/\/127\.0\.0\.1:\d+\//.exec(r)).find(Boolean)[0];
  code = rows.map((r) => /de code in: ([A-Z]{4})/.exec(r)).find(Boolean)[1];
  const scanned = await ask('qr');
  // The QR code carries the room's secret, which the screen does not write out.
  assert.match(scanned, new RegExp(`^${address.toUpperCase()}J/[0-9A-Z]{20}$`));

  const first = await openPhone(address);
  const boxes = await first.page.$$('#code input');
  await boxes[0].tap();
  await first.page.keyboard.type(code.toLowerCase());
  await tapAll(first.page, ['Meedoen']);
  await until('Speler 1', async () => (await text(first.page, 'me')) === 'Speler 1');
  assert.ok(await standsAt(12, 40, 'Speler 1: telefoon'));

  // The others open the address the QR code holds, as a camera would.
  for (const [seat, name] of [[2, 'Speler 2'], [3, 'Speler 3'], [0, 'Je kijkt mee']]) {
    const phone = await openPhone(scanned);
    await until(name, async () => (await text(phone.page, 'me')) === name);
    if (seat) assert.ok(await standsAt(11 + seat, 40, `Speler ${seat}: telefoon`));
  }
  assert.ok(await standsAt(16, 40, 'Kijkers: 1'));
  await until('one watcher', async () => / · 1 kijkt mee$/.test(await text(first.page, 'others')));
});

// A buzz on `page` for `player`, once its DRUK shows: the points at stake, read once the big
// screen's entry box stands (the points stand still from then on).
async function buzzIn(page, player) {
  await until('the buzz', async () => /^DRUK/.test((await text(page, 'buzz')) || ''));
  await (await page.$('#buzz')).tap();
  await until('the field', async () => (await text(page, 'answer')) !== null);
  assert.ok(await standsAt(19, 26, `Speler ${player}`));
  const stake = Number((await screen())[22].slice(67, 69));
  await keyboardTakesTaps(page);
  return stake;
}
// The words whose letters the round's band lists, once the round's buzz prompt stands on the big
// screen (the band is drawn before it; a phone hears of the round sooner than the terminal shows
// it).
async function wordsOfRound(round) {
  assert.ok(await standsAt(2, 35, `Woord :${String(round).padStart(2)}`));
  assert.ok(await standsAt(18, 7, 'DRUK OP DE VOLGENDE TOETS'));
  return (await ask('word')).trim().split(' ');
}

test('two players play on their phones, the third and the fourth watch', async () => {
  const [one, two, three, four] = phones.map((p) => p.page);
  await type('\r');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  await type('1');
  assert.ok(await standsAt(20, 30, 'Kies het aantal spelers'));
  await type('2');

  // Round 1: player 1 buzzes on the phone and types a wrong word on the phone's keyboard.
  await until('the buzz', async () => /^DRUK/.test((await text(one, 'buzz')) || ''));
  await until('the third watching', async () => /kijkt mee/.test((await text(three, 'status')) || ''));
  assert.equal(await text(three, 'buzz'), null);
  // A thumb on the button that lifts only once the field has opened, as a real one does: the
  // keyboard that now stands under it takes no letter from the lift.
  const box = await one.$eval('#buzz', (e) => e.getBoundingClientRect().toJSON());
  await one.touchscreen.touchStart(box.x + box.width / 2, box.y + box.height / 2);
  assert.equal(await one.$eval('#buzz', (e) => e.textContent), 'Gedrukt');
  await until('the field', async () => (await text(one, 'answer')) !== null);
  await one.touchscreen.touchEnd();
  assert.ok(await standsAt(19, 26, 'Speler 1'));
  await accessible([one, two, three, four]);
  assert.equal(await ask('cursor'), 'true');
  const stake = Number((await screen())[22].slice(67, 69));
  await until('the second seeing who answers', async () =>
    /Speler 1 geeft antwoord/.test((await text(two, 'status')) || ''));
  await keyboardTakesTaps(one);
  await tapAll(one, ['Q', 'Q', 'Q']);
  assert.ok(await standsAt(21, 28, 'QQQ'));
  await until('the phone\'s field', async () => (await text(one, 'field')) === 'QQQ');
  await tapAll(one, ['OK']);
  assert.ok(await standsAt(23, 26, 'F O U T'));
  assert.ok(await standsAt(19, 61, scoreLine(2, stake)));
  await until('the scores on the phone', async () =>
    (await one.$$eval('#scores li', (l) => l.map((e) => e.textContent))).join() ===
      `Speler 1: 0,Speler 2: ${stake}`);
  await until('the verdict on the phones', async () =>
    (await text(one, 'status')) === 'Fout.' &&
      (await text(four, 'status')) === 'Speler 1 heeft het fout.');
  await until('the word', async () => /^Het woord was [A-Z]+\.$/.test(await text(four, 'word')));
  await accessible([one, two, four]);

  // Then player 2 holds the phone sideways, mashes the buzz, types IJ, then the word the letter
  // band lists. A few words of the list are anagrams of another (ZESENVYFTIG, VYFENZESTIG), whose
  // band names both: in such a round player 1 answers wrong again, and the next round is played.
  await two.emulate(puppeteer.KnownDevices['Pixel 5 landscape']);
  let total = stake;
  for (let round = 2; ; ++round) {
    const words = await wordsOfRound(round);
    if (words.length > 1) {
      total += await buzzIn(one, 1);
      await tapAll(one, ['Q', 'OK']);
      assert.ok(await standsAt(23, 26, 'F O U T'));
      assert.ok(await standsAt(19, 61, scoreLine(2, total)));
      continue;
    }
    const [word] = words;
    await until('the buzz', async () => /^DRUK/.test((await text(two, 'buzz')) || ''));
    const buzz = await two.$eval('#buzz', (e) => e.getBoundingClientRect().toJSON());
    for (const pause of [0, 120, 200]) {
      await sleep(pause);
      await two.touchscreen.tap(buzz.x + buzz.width / 2, buzz.y + buzz.height / 2);
    }
    await until('the field', async () => (await text(two, 'answer')) !== null);
    assert.ok(await standsAt(19, 26, 'Speler 2'));
    assert.equal(await ask('cursor'), 'true');
    total += Number((await screen())[22].slice(67, 69));
    await keyboardTakesTaps(two);
    assert.equal((await screen())[20].slice(27, 27 + word.length).trim(), '', 'the mashing typed');
    await tapAll(two, ['IJ']);
    assert.ok(await standsAt(21, 28, 'Y'));
    await accessible([two]);
    await tapAll(two, ['⌫', ...word, 'OK']);
    assert.ok(await standsAt(23, 26, 'G O E D'));
    await until('the verdict on the phones', async () =>
      (await text(two, 'status')) === 'Goed!' &&
        (await text(one, 'status')) === 'Speler 2 heeft het goed.');
    assert.ok(await standsAt(19, 61, scoreLine(2, total)));
    await until('the scores on the phone', async () =>
      ((await text(two, 'scores')) || '').includes(`Speler 2: ${total}`));
    break;
  }
  await two.emulate(puppeteer.KnownDevices['Pixel 5']);
});

test('a reload keeps the seat', async () => {
  const two = phones[1].page;
  await two.reload();
  await until('Speler 2 again', async () => (await text(two, 'me')) === 'Speler 2');
});

test('a seat the host frees goes to the watcher who taps Meespelen; the freed phone hears why', async () => {
  const [, , three, four] = phones.map((p) => p.page);
  // The game goes on; the host ends it and opens the join screen again (F2).
  await type('\x1b');
  assert.ok(await standsAt(13, 30, 'Spel afbreken? (J/N)'));
  await type('J');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
  assert.equal(await text(four, 'meespelen'), null);  // every seat is taken
  await type('\x1bOQ');
  assert.ok(await standsAt(14, 40, 'Speler 3: telefoon'));
  await type('3\x1b[3~');  // seat 3, Delete
  assert.ok(await standsAt(14, 40, 'Speler 3: vrij'));
  await until('the reason on the freed phone', async () => (await text(three, 'me')) === 'Je kijkt mee' &&
    /vrijgemaakt/.test((await text(three, 'why')) || ''));
  assert.equal(await text(three, 'meespelen'), null);
  await until('the offer', async () => (await text(four, 'meespelen')) === 'Meespelen');
  await accessible([three, four]);
  await tapAll(four, ['Meespelen']);
  await until('the seat', async () => (await text(four, 'me')) === 'Speler 3');
  assert.ok(await standsAt(14, 40, 'Speler 3: telefoon'));
  assert.ok(await standsAt(16, 40, 'Kijkers: 1'));
  await until('no more offer', async () => (await text(four, 'meespelen')) === null);
  await type('\r');
  assert.ok(await standsAt(20, 30, 'Kies een mogelijkheid'));
});

test('the end of the program is said on every phone', async () => {
  await type('9');
  assert.equal(await ask('exit'), '0');
  for (const phone of phones) {
    await until('the end on a phone', async () => /afgelopen/.test((await text(phone.page, 'ended')) || ''));
    assert.equal(await text(phone.page, 'reconnecting'), null);
  }
  await accessible(phones.map((p) => p.page));
  for (const phone of phones) assert.deepEqual(phone.errors, []);
});

test('started again on its port, the program finds every phone in its seat; SIGTERM is said too', async () => {
  const [one, two, three, four] = phones.map((p) => p.page);
  assert.equal(await ask('restart'), 'true');
  assert.ok(await standsAt(1, 27, 'SPELEN MET TELEFOONS'));
  // Nobody touches a phone: each finds the program again by itself.
  for (const [page, name] of [[one, 'Speler 1'], [two, 'Speler 2'], [four, 'Speler 3'],
    [three, 'Je kijkt mee']]) {
    await until(`${name} again`, async () => (await text(page, 'ended')) === null &&
      (await text(page, 'seated')) !== null && (await text(page, 'me')) === name);
  }
  for (const seat of [1, 2, 3]) assert.ok(await standsAt(11 + seat, 40, `Speler ${seat}: telefoon`));
  await ask('signal 15');
  assert.equal(await ask('exit'), '143');
  for (const phone of phones)
    await until('the end on a phone', async () => /afgelopen/.test((await text(phone.page, 'ended')) || ''));
});
