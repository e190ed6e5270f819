'use strict';
// What keeps the game from starting is said in the page, in Dutch, with what to do; never a
// silent black page.
const assert = require('node:assert');
const fs = require('fs');
const path = require('path');
const {test, before, after} = require('node:test');
const h = require('./harness');

let browser;
before(async () => {
  browser = await h.launch();
});
after(() => browser?.close());

// The message the page shows within a few seconds, or null.
async function messageOf(url, prepare = async () => {}) {
  const page = await browser.newPage();
  try {
    await prepare(page);
    await page.goto(url);
    await page.waitForSelector('#message:not([hidden])', {timeout: 10000}).catch(() => null);
    return await page.$eval('#message', (e) => (e.hidden ? null : e.textContent.trim()));
  } finally {
    await page.close();
  }
}

// A site of its own with `change` made to a copy, served while `look` runs.
async function withBrokenSite(change, look) {
  const copy = h.copySite();
  change(copy);
  const server = await h.serve(copy);
  try {
    return await look(server.url);
  } finally {
    server.close();
  }
}

const cases = [
  ['opened from the file system', /van schijf geopend.*webserver.*http:\/\/127\.0\.0\.1:8000/,
   () => messageOf(`file://${path.join(h.site, 'index.html')}`)],
  ['the module missing', /kon niet worden geladen/, () => withBrokenSite(
      (copy) => fs.rmSync(path.join(copy, 'letterhutsels.wasm')), messageOf)],
  ['the module\'s script missing', /kon niet worden geladen/, () => withBrokenSite(
      (copy) => fs.rmSync(path.join(copy, 'letterhutsels.js')), messageOf)],
  ['the module cut short', /beschadigd/, () => withBrokenSite((copy) => {
    const file = path.join(copy, 'letterhutsels.wasm');
    fs.truncateSync(file, Math.floor(fs.statSync(file).size / 2));
  }, messageOf)],
  ['no WebAssembly in the browser', /geen WebAssembly/, () => withBrokenSite(() => {}, (url) =>
    messageOf(url, (page) => page.evaluateOnNewDocument(() => delete window.WebAssembly)))],
];

for (const [what, expected, look] of cases) {
  test(`${what}: the page says so`, async () => {
    const message = await look();
    assert.ok(message, 'no message');
    assert.match(message.replace(/\s+/g, ' '), expected);
  });
}

// The page's own script fails under the program's calls at the next key: a script added to the page
// (not one the test evaluates, whose errors the browser keeps to the test).
const failingAtNextKey = `<script>
  addEventListener('keydown', () => {
    lhPage.nextKey = () => {
      throw new Error('kapot');
    };
  }, true);
</script>`;

test('the program stopped by an error under its calls: the page says so', async () => {
  await withBrokenSite((copy) => {
    const index = path.join(copy, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', `${failingAtNextKey}</body>`));
  }, async (url) => {
    const page = await browser.newPage();
    try {
      await page.goto(url);
      await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
      assert.strictEqual(await page.$eval('#message', (e) => e.hidden), true);
      await page.keyboard.press('5');
      await page.waitForSelector('#message:not([hidden])', {timeout: 5000});
      const message = await page.$eval('#message', (e) => e.textContent.replace(/\s+/g, ' '));
      assert.match(message, /gestopt door een fout: kapot/);
    } finally {
      await page.close();
    }
  });
});

test('a page that starts shows no message', async () => {
  const server = await h.serve();
  try {
    assert.strictEqual(await messageOf(server.url), null);
  } finally {
    server.close();
  }
});
