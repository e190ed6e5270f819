'use strict';
// The phone's page in headless chromium, as phones, against a hub on 127.0.0.1 that page_host
// runs: joining by the code, the buzz button, the on-page keyboard, the other screens, a reload,
// the hub's end; every screen checked by axe-core.
const assert = require('node:assert');
const {spawn} = require('node:child_process');
const readline = require('node:readline');
const {test, before, after} = require('node:test');
const h = require('../web/harness');
const puppeteer = require('../web/node_modules/puppeteer-core');
const axeSource = require('node:fs').readFileSync(
  require.resolve('../web/node_modules/axe-core/axe.min.js'), 'utf8');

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
    // A deaf socket stays open but hears and says nothing, as one that died while the phone slept.
    window.sockets = [];
    const Original = window.WebSocket;
    window.WebSocket = class extends Original {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', (e) => this.deaf && e.stopImmediatePropagation());
        window.sockets.push(this);
      }
      send(data) {
        if (!this.deaf) super.send(data);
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
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const said = (page) => page.$eval('#say', (e) => e.textContent);

// What axe-core finds wrong on the page as it stands, one line per rule and element.
async function accessible(page) {
  // Evaluated as the devtools do, since the page's policy allows no script of another origin.
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(axeSource);
  const found = await page.evaluate(async () => (await window.axe.run()).violations
    .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(' ')}`)));
  assert.deepEqual(found, []);
}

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
  assert.match(await text(page, 'awake'), /schermvergrendeling/);
  // Pinch zoom stays; only the double tap's zoom is off, which would swallow a fast tap.
  assert.doesNotMatch(await page.$eval('meta[name=viewport]', (m) => m.content),
    /user-scalable|maximum-scale/);
  assert.equal(await page.$eval('body', (b) => getComputedStyle(b).touchAction), 'manipulation');
  await accessible(page);
  const boxes = await page.$$('#code input');
  assert.equal(boxes.length, 4);
  await boxes[0].tap();
  await page.keyboard.type(code.toLowerCase());
  await (await page.$(button('Meedoen'))).tap();
  await until('Speler 1', async () => (await text(page, 'me')) === 'Speler 1');
  await accessible(page);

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
  await accessible(stranger.page);
  await stranger.page.close();
  phones.pop();
});

test('the buzz fills the screen, says Gedrukt at once, and becomes the player\'s digit', async () => {
  const [{page}, {page: other}] = phones;
  phase('screen=round players=2 buzz=1 round=1 points=27');
  await until('the buzz button', async () => /^DRUK/.test((await text(page, 'buzz')) || ''));
  assert.equal(await text(page, 'buzz'), 'DRUK! 27 punten');
  assert.equal(await said(page), 'Druk nu: 27 punten.');
  await accessible(page);
  const box = await page.$eval('#buzz', (e) => e.getBoundingClientRect().toJSON());
  const screen = await page.evaluate(() => ({w: innerWidth, h: innerHeight}));
  assert.ok(box.width > 0.9 * screen.w && box.height > 0.5 * screen.h, JSON.stringify(box));
  phase('screen=round players=2 buzz=1 round=1 points=1');
  await until('one point', async () => (await text(page, 'buzz')) === 'DRUK! 1 punt');
  await (await page.$('#buzz')).tap();
  assert.equal(await text(page, 'buzz'), 'Gedrukt');  // before any answer from the hub
  assert.equal(await until('the key', async () => (await keys()) || null), '1');
  // The other phone pressed too late: told so.
  await (await other.$('#buzz')).tap();
  await until('Te laat', async () => (await text(other, 'buzz')) === 'Te laat');
  assert.equal(await keys(), '');
});

test('in the player\'s turn the field and a keyboard with IJ; the other sees who answers', async () => {
  const [{page}, {page: other}] = phones;
  // The buzz stood where the keyboard comes: a tap at once on a key, as a mashing thumb gives,
  // types nothing; nor does a press that began then.
  // The watch stands before the phase is sent: one set up later would see only the end of the
  // rest, and its tap would rightly type.
  await page.evaluate(() => {
    const keyboard = document.getElementById('keyboard');
    window.tappedAtOnce = new Promise((resolve) => {
      new MutationObserver((_, observer) => {
        if (keyboard.hidden || keyboard.classList.contains('reserved')) return;
        observer.disconnect();
        keyboard.querySelector('button').click();
        resolve();
      }).observe(keyboard, {attributes: true});
    });
  });
  phase('screen=answer players=2 answering=1 round=1 points=27 field=AR');
  await until('the field', async () => (await text(page, 'field')) === 'AR');
  await page.evaluate(() => window.tappedAtOnce);
  assert.equal(await said(page), 'Je veld is open. Typ het woord.');
  const letters = await page.$$eval('#keyboard button', (b) => b.map((e) => e.textContent));
  assert.deepEqual(letters, [...'ABCDEFGHIJKLMNOPQRSTUVWXY', 'IJ', 'Z', '⌫', 'OK']);
  assert.match(await text(page, 'ij'), /IJ is hier één letter/);
  // The game shows no time left: neither does the phone.
  assert.equal(await page.$('#time, #bar'), null);
  await accessible(page);
  await sleep(450);  // the keyboard's rest is over
  for (const label of ['K', 'IJ', '⌫', 'OK']) await (await page.$(button(label))).tap();
  assert.equal(await until('the keys', async () => (await keys()) || null), 'K Y BS CR');
  assert.match(await text(other, 'status'), /Speler 1 geeft antwoord/);
  assert.equal(await text(other, 'answer'), null);
  await accessible(other);
  phase('screen=answer players=2 answering=1 round=1 points=27 field=AR still=1');
  await until('the standstill', async () => (await text(page, 'still')) === 'Het spel staat stil');
});

test('sideways every key and OK are on the screen, and the DRUK label fits', async () => {
  const [{page}] = phones;
  await page.emulate(puppeteer.KnownDevices['Pixel 5 landscape']);
  phase('screen=round players=2 buzz=1 round=2 points=27');
  await until('the buzz button', async () => /^DRUK/.test((await text(page, 'buzz')) || ''));
  const fits = (selector) => page.$$eval(selector, (all) => all.every((e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 && r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight &&
      r.right <= innerWidth;
  }));
  const labelFits = await page.$eval('#buzz', (b) => [...b.children].every((span) => {
    const r = span.getBoundingClientRect(), box = b.getBoundingClientRect();
    return span.scrollWidth <= span.clientWidth + 1 && r.left >= box.left && r.right <= box.right &&
      r.top >= box.top && r.bottom <= box.bottom;
  }));
  assert.ok(labelFits && await fits('#buzz'));
  phase('screen=answer players=2 answering=1 round=2 points=27 field=');
  await until('the keyboard', async () => (await text(page, 'answer')) !== null);
  assert.ok(await fits('#keyboard button'));
  assert.ok(await fits('#field'));
  assert.ok(await page.evaluate(() => document.documentElement.scrollHeight <= innerHeight));
  await sleep(450);
  await (await page.$(button('Y'))).tap();
  assert.equal(await until('the key', async () => (await keys()) || null), 'Y');
  await accessible(page);
  await page.emulate(puppeteer.KnownDevices['Pixel 5']);
});

test('the verdict when the screen shows it, with who answered and then the word', async () => {
  const [{page: one}, {page: two}] = phones;
  const statuses = async () => [await text(one, 'status'), await text(two, 'status')];
  const cases = [
    ['answered=1', ['Je antwoord wordt bekeken…', 'Speler 1 heeft geantwoord…'], null],
    ['answered=1 verdict=GOED word=KERSTMAALTYD', ['Goed!', 'Speler 1 heeft het goed.'],
      'Het woord was KERSTMAALTYD.'],
    ['answered=2 verdict=FOUT', ['Speler 2 heeft het fout.', 'Fout.'], null],
    ['answered=1 verdict=UW_TIJD_IS_OM', ['Uw tijd is om.', 'De tijd van Speler 1 is om.'], null],
    ['verdict=HET_WOORD_IS_NIET_GERADEN word=AARDAPPEL',
      ['Het woord is niet geraden.', 'Het woord is niet geraden.'], 'Het woord was AARDAPPEL.'],
  ];
  for (const [words, expected, word] of cases) {
    phase(`screen=verdict players=2 round=3 score1=27 ${words}`);
    await until(words, async () => (await statuses()).join() === expected.join());
    assert.equal(await text(one, 'word'), word, words);
  }
  // Between rounds the scores are a plain list in player order, not a ranking.
  assert.equal(await one.$eval('#scores', (e) => e.tagName), 'UL');
  assert.equal(await text(one, 'scores'), 'Speler 1: 27Speler 2: 0');
  assert.equal(await said(one), 'Het woord is niet geraden. Het woord was AARDAPPEL. ' +
    'Speler 1: 27, Speler 2: 0');
  await accessible(one);
});

test('the final ranking is the big screen\'s, ties included, with where each player ended', async () => {
  const [{page: one}, {page: two}] = phones;
  phase('screen=result players=3 round=10 score1=5 score2=5 score3=7');
  await until('the result', async () => (await text(one, 'status')) === 'De uitslag');
  assert.equal(await text(one, 'ranking'), null);  // not before the screen lists it
  phase('screen=result players=3 round=10 score1=5 score2=5 score3=7 ranking=321');
  await until('the ranking', async () => (await text(one, 'ranking')) !== null);
  assert.deepEqual(await one.$$eval('#ranking li', (l) => l.map((e) => e.textContent)),
    ['Speler 3: 7', 'Speler 2: 5', 'Speler 1: 5']);
  assert.equal(await one.$eval('#ranking', (e) => e.tagName), 'OL');
  assert.equal(await text(one, 'personal'), 'Je bent derde. Evenveel punten als Speler 2.');
  await until('the second', async () =>
    (await text(two, 'personal')) === 'Je bent tweede. Evenveel punten als Speler 1.');
  assert.match(await said(one), /1\. Speler 3: 7, 2\. Speler 2: 5, 3\. Speler 1: 5 Je bent derde/);
  phase('screen=result players=2 round=10 score1=40 score2=27 ranking=12');
  await until('first', async () => (await text(one, 'personal')) === 'Je bent eerste!');
  await accessible(one);
});

test('the join tap starts a muted inline video that keeps the screen on', async () => {
  const [{page}] = phones;
  const video = () => page.$eval('#keepawake', (v) =>
    ({playing: !v.paused && v.readyState >= 2, muted: v.muted, inline: v.playsInline, at: v.currentTime}));
  const first = await video();
  assert.ok(first.playing && first.muted && first.inline, JSON.stringify(first));
  await until('the video running on', async () => (await video()).at > first.at + 0.2);
});

test('a page seen again is back in its seat and current within a second', async () => {
  const [{page}] = phones;
  // The phone slept: its socket still looks open but has heard nothing since.
  await page.evaluate(() => window.sockets.forEach((socket) => { socket.deaf = true; }));
  await sleep(3000);
  phase('screen=round players=2 buzz=1 round=7 points=12');
  const seen = Date.now();
  await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
  await until('the newest state', async () => (await text(page, 'buzz')) === 'DRUK! 12 punten', 1000);
  console.log(`# back in its seat and current ${Date.now() - seen} ms after it was seen again`);
  assert.equal(await text(page, 'me'), 'Speler 1');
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

test('a reload keeps the seat; a hub that ends says so, and the page looks for it quietly', async () => {
  const [{page}] = phones;
  await page.reload();
  await until('Speler 1 again', async () => (await text(page, 'me')) === 'Speler 1');
  assert.equal(await text(page, 'awake'), null, 'the screen time-out was said once, before a round');
  tell('seats');
  assert.equal(await answer('seats'), '2 2 0');
  await until('the video again', async () =>
    page.$eval('#keepawake', (v) => !v.paused && v.readyState >= 2));
  const sockets = await page.evaluate(() => window.sockets.length);
  tell('quit');
  await until('the end', async () => /afgelopen/.test((await text(page, 'ended')) || ''));
  await until('another attempt', async () =>
    (await page.evaluate(() => window.sockets.length)) > sockets + 1);
  assert.equal(await text(page, 'reconnecting'), null);
  assert.match(await text(page, 'ended'), /afgelopen/);
  assert.ok(await page.$eval('#keepawake', (v) => v.paused), 'the video stops with the game');
  await accessible(page);
});

test('nothing was fetched from elsewhere and no page reported an error', () => {
  for (const phone of phones) {
    assert.deepEqual(phone.errors.filter((e) => !/WebSocket|ERR_CONNECTION_REFUSED/.test(e)), []);
    for (const url of phone.requests) assert.ok(url.startsWith(address), url);
  }
});
