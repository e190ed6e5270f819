'use strict';
// The phone's page in headless chromium, as phones, against a hub on 127.0.0.1 that page_host
// runs: joining by the code, the buzz button, the on-page keyboard, the other screens, a reload.
const assert = require('node:assert');
const {spawn} = require('node:child_process');
const readline = require('node:readline');
const {test, before, after} = require('node:test');
const h = require('../web/harness');
const puppeteer = require('../web/node_modules/puppeteer-core');

let host, lines, address, code, browser;
const phones = [];

// One line from the host, the next that starts with `word`.
async function answer(word) {
  for (;;) {
    const {value, done} = await lines.next();
    if (done) throw new Error('the host ended');
    if (value.startsWith(word)) return value.slice(word.length).trim();
  }
}
const tell = (line) => host.stdin.write(line + '\n');
const keys = async () => {
  tell('keys');
  return answer('keys');
};
const phase = (words) => tell(`phase ${words}`);

// Every phone its own browser context: its own storage, as on its own phone.
async function openPhone(url) {
  const page = await (await browser.createBrowserContext()).newPage();
  const phone = {page, errors: [], requests: []};
  page.on('pageerror', (e) => phone.errors.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && phone.errors.push(m.text()));
  page.on('request', (r) => phone.requests.push(r.url()));
  await page.emulate(puppeteer.KnownDevices['Pixel 5']);
  // The page's sockets, so that a test can cut them as a lost network does.
  await page.evaluateOnNewDocument(() => {
    window.sockets = [];
    const Original = window.WebSocket;
    window.WebSocket = class extends Original {
      constructor(...args) {
        super(...args);
        window.sockets.push(this);
      }
    };
  });
  await page.goto(url);
  phones.push(phone);
  return phone;
}
const text = (page, id) => page.$eval(`#${id}`, (e) => (e.hidden ? null : e.textContent));
const visible = (page, id) => page.$eval(`#${id}`, (e) => !e.hidden && e.offsetParent !== null);
async function until(what, check, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}
const button = (label) => `xpath/.//button[normalize-space()="${label}"]`;

before(async () => {
  host = spawn(process.env.LH_PAGE_HOST, [], {stdio: ['pipe', 'pipe', 'inherit']});
  lines = readline.createInterface({input: host.stdout})[Symbol.asyncIterator]();
  address = await answer('address');
  code = await answer('code');
  browser = await h.launch();
});

after(async () => {
  await browser?.close();
  host?.kill();
});

test('the page is small and comes whole from the hub', async () => {
  let size = 0;
  for (const file of ['', 'phone.js', 'phone.css']) {
    const response = await fetch(address + file);
    assert.equal(response.status, 200);
    size += (await response.arrayBuffer()).byteLength;
  }
  assert.ok(size < 30 * 1024, `${size} bytes`);
});

test('a phone joins by the four letters, another by the QR code\'s address', async () => {
  const first = await openPhone(address);
  const {page} = first;
  assert.ok(await visible(page, 'meedoen'));
  assert.match(await text(page, 'awake'), /scherm/);
  const boxes = await page.$$('#code input');
  assert.equal(boxes.length, 4);
  await boxes[0].tap();
  await page.keyboard.type(code.toLowerCase());
  await (await page.$(button('Meedoen'))).tap();
  await until('Speler 1', async () => (await text(page, 'me')) === 'Speler 1');

  const second = await openPhone(`${address}J/${code}`);
  await until('Speler 2', async () => (await text(second.page, 'me')) === 'Speler 2');
  await until('who else', async () => /Speler 2/.test(await text(page, 'others')));
  tell('seats');
  assert.equal(await answer('seats'), '2 2 0');
});

test('a wrong code is refused with a line that says so, and the boxes stand empty', async () => {
  const wrong = code === 'AAAA' ? 'CCCC' : 'AAAA';
  const stranger = await openPhone(`${address}J/${wrong}`);
  await until('the refusal', async () => /klopt niet/.test(await text(stranger.page, 'refusal')));
  assert.ok(await visible(stranger.page, 'meedoen'));
  const values = () => stranger.page.$$eval('#code input', (b) => b.map((x) => x.value).join(''));
  assert.equal(await values(), '');
  assert.equal(await visible(stranger.page, 'reconnecting'), false);
  // Typed into at once: the first box has the focus.
  await stranger.page.keyboard.type(code.toLowerCase());
  assert.equal(await values(), code);
  await stranger.page.close();
  phones.pop();
});

test('the buzz fills the screen, says Gedrukt at once, and becomes the player\'s digit', async () => {
  const [{page}, {page: other}] = phones;
  phase('screen=round players=2 buzz=1 round=1 points=27');
  await until('the buzz button', async () => /^DRUK/.test((await text(page, 'buzz')) || ''));
  assert.match(await text(page, 'buzz'), /27 punten/);
  const box = await page.$eval('#buzz', (e) => e.getBoundingClientRect().toJSON());
  const screen = await page.evaluate(() => ({w: innerWidth, h: innerHeight}));
  assert.ok(box.width > 0.9 * screen.w && box.height > 0.5 * screen.h, JSON.stringify(box));
  await (await page.$('#buzz')).tap();
  assert.equal(await text(page, 'buzz'), 'Gedrukt');  // before any answer from the hub
  assert.equal(await until('the key', async () => (await keys()) || null), '1');
  // The other phone pressed too late: told so.
  await (await other.$('#buzz')).tap();
  await until('Te laat', async () => (await text(other, 'buzz')) === 'Te laat');
  assert.equal(await keys(), '');
});

test('in the player\'s turn the field, the time and a keyboard; the other sees who answers', async () => {
  const [{page}, {page: other}] = phones;
  phase('screen=answer players=2 answering=1 round=1 points=27 field=AR left=20');
  await until('the field', async () => (await text(page, 'field')) === 'AR');
  const letters = await page.$$eval('#keyboard button', (b) => b.map((e) => e.textContent));
  assert.deepEqual(letters, [...'ABCDEFGHIJKLMNOPQRSTUVWXYZ', '⌫', 'OK']);
  const bar = await page.$eval('#bar', (e) => parseFloat(getComputedStyle(e).width) /
      parseFloat(getComputedStyle(e.parentElement).width));
  assert.ok(bar > 0.5 && bar <= 0.81, `the bar at ${bar}`);
  for (const label of ['K', '⌫', 'OK']) await (await page.$(button(label))).tap();
  assert.equal(await until('the keys', async () => (await keys()) || null), 'K BS CR');
  assert.match(await text(other, 'status'), /Speler 1 geeft antwoord/);
  assert.equal(await text(other, 'answer'), null);
  phase('screen=answer players=2 answering=1 round=1 points=27 field=AR left=19 still=1');
  await until('the standstill', async () => (await text(page, 'still')) === 'het spel staat stil');
});

test('the verdict and the scores, then the final ranking', async () => {
  const [{page}] = phones;
  phase('screen=verdict players=2 round=1 score1=27 verdict=HET_WOORD_IS_NIET_GERADEN');
  await until('the verdict', async () => /NIET GERADEN/.test(await text(page, 'status')));
  assert.equal(await text(page, 'scores'), 'Speler 1: 27Speler 2: 0');
  phase('screen=result players=2 round=10 score1=27 score2=40');
  await until('the ranking', async () => (await text(page, 'scores')) === 'Speler 2: 40Speler 1: 27');
});

test('after a lost network the page is back in its seat as soon as the network is', async () => {
  const [{page}] = phones;
  await page.setOfflineMode(true);
  await page.evaluate(() => window.sockets.forEach((socket) => socket.close()));
  await until('the overlay', async () => (await text(page, 'reconnecting')) !== null);
  await new Promise((r) => setTimeout(r, 4000));  // attempts made meanwhile go nowhere
  const back = Date.now();
  await page.setOfflineMode(false);
  await until('the seat', async () => (await text(page, 'reconnecting')) === null, 2000);
  assert.equal(await text(page, 'me'), 'Speler 1');
  assert.ok(Date.now() - back < 2000);
});

test('a reload keeps the seat; a lost hub shows the reconnecting overlay', async () => {
  const [{page}] = phones;
  await page.reload();
  await until('Speler 1 again', async () => (await text(page, 'me')) === 'Speler 1');
  tell('seats');
  assert.equal(await answer('seats'), '2 2 0');
  tell('quit');
  await until('the overlay', async () => (await text(page, 'reconnecting')) !== null);
});

test('nothing was fetched from elsewhere and no page reported an error', () => {
  for (const phone of phones) {
    assert.deepEqual(phone.errors.filter((e) => !/WebSocket|ERR_CONNECTION_REFUSED/.test(e)), []);
    for (const url of phone.requests) assert.ok(url.startsWith(address), url);
  }
});
