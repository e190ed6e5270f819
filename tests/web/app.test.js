'use strict';
// The page as an app: installable (Chromium's own check), kept by its service worker for offline
// play after one visit, and a new build taken whole on the next visit, never half.
const assert = require('node:assert');
const {execFileSync} = require('node:child_process');
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const {test, before, after} = require('node:test');
const h = require('./harness');

let browser;
before(async () => {
  browser = await h.launch();
});
after(() => browser?.close());

// The service worker of the page's registration activated, with its cache filled.
const workerReady = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.ready;
  while (registration.active.state !== 'activated') await new Promise((r) => setTimeout(r, 20));
  return caches.keys();
});
// The width and height a PNG file says it has.
function pngSize(file) {
  const bytes = fs.readFileSync(file);
  assert.strictEqual(bytes.subarray(1, 4).toString(), 'PNG', `${file} is no PNG`);
  return `${bytes.readUInt32BE(16)}x${bytes.readUInt32BE(20)}`;
}
const isRound = (pixels) => /Woord : 1 /.test(h.screenText(pixels)[1]);

test('the manifest and the service worker pass Chromium\'s installability check', async () => {
  const server = await h.serve();
  try {
    const {page, errors} = await h.openGame(browser, server.url, {test: false});
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    await workerReady(page);
    const client = await page.createCDPSession();
    assert.deepStrictEqual((await client.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    const manifest = await client.send('Page.getAppManifest');
    assert.deepStrictEqual(manifest.errors, []);
    const {icons, theme_color: theme, background_color: background, display} = JSON.parse(manifest.data);
    assert.deepStrictEqual([theme, background], ['#000000', '#000000']);
    assert.ok(['fullscreen', 'standalone'].includes(display));
    const png = icons.filter((icon) => icon.type === 'image/png');
    for (const icon of png) assert.strictEqual(pngSize(path.join(h.site, icon.src)), icon.sizes);
    assert.ok(png.some((icon) => icon.sizes === '192x192') && png.some((icon) => icon.sizes === '512x512'));
    assert.ok(png.some((icon) => icon.purpose === 'maskable'));
    const page_ = await page.evaluate(() => ({
      theme: document.querySelector('meta[name="theme-color"]').content,
      apple: document.querySelector('link[rel="apple-touch-icon"]').getAttribute('href'),
    }));
    assert.strictEqual(page_.theme, '#000000');
    assert.strictEqual(pngSize(path.join(h.site, page_.apple)), '180x180');
    assert.deepStrictEqual(errors, []);
    await page.close();
  } finally {
    server.close();
  }
});

test('after one visit the page loads and a game starts with the network gone', async () => {
  const server = await h.serve();
  const first = await h.openGame(browser, server.url);
  await h.waitForScreen(first.page, h.showsMenuLine, 15000, 'the menu');
  await workerReady(first.page);
  await first.page.close();
  server.close();
  const {page, errors} = await h.openGame(browser, server.url);
  await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu offline');
  await page.keyboard.press('1');
  await page.keyboard.press('2');
  await h.waitForScreen(page, isRound, 10000, 'a round offline');
  assert.deepStrictEqual(errors, []);
  await page.close();
});

// Writes the service worker of the site in `folder` anew, as the build does.
function writeWorker(folder) {
  execFileSync('cmake', [`-DSITE=${folder}`, `-DTEMPLATE=${path.join(h.root, 'src/platform/web/page/sw.js')}`,
                         '-P', path.join(h.root, 'src/platform/web/service_worker.cmake')]);
}
const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

test('a new build is taken whole on the next visit, and one half uploaded is not', async () => {
  const copy = h.copySite();
  const server = await h.serve(copy);
  try {
    const {page, errors} = await h.openGame(browser, server.url);
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    const [oldCache] = await workerReady(page);
    const index = path.join(copy, 'index.html');
    const oldIndex = fs.readFileSync(index, 'utf8');
    const newIndex = oldIndex.replace('<title>LETTERHUTSELS</title>', '<title>LETTERHUTSELS 2</title>');
    fs.writeFileSync(index, newIndex);
    writeWorker(copy);

    // Half uploaded: the new worker, the old page. The worker refuses it and the old build stays.
    fs.writeFileSync(index, oldIndex);
    await page.reload();
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu');
    const refused = await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      await registration.update().catch(() => {});
      while (registration.installing) await new Promise((r) => setTimeout(r, 20));
      return {caches: await caches.keys(), waiting: Boolean(registration.waiting), title: document.title};
    });
    assert.deepStrictEqual(refused, {caches: [oldCache], waiting: false, title: 'LETTERHUTSELS'});

    // Whole: the next visit takes it, and the page starts again with it.
    fs.writeFileSync(index, newIndex);
    await page.reload();
    await page.waitForFunction(() => document.title === 'LETTERHUTSELS 2', {timeout: 15000});
    await h.waitForScreen(page, h.showsMenuLine, 15000, 'the menu of the new build');
    const [newCache, ...others] = await workerReady(page);
    assert.deepStrictEqual(others, []);
    assert.notStrictEqual(newCache, oldCache);
    // Every file the page gets is the new build's.
    const served = await page.evaluate(async (names) => Promise.all(names.map(async (name) =>
        Array.from(new Uint8Array(await (await fetch(name)).arrayBuffer())))), h.siteFiles());
    h.siteFiles().forEach((name, i) => {
      assert.strictEqual(sha256(Buffer.from(served[i])), sha256(fs.readFileSync(path.join(copy, name))), name);
    });
    assert.deepStrictEqual(errors, []);
    await page.close();
  } finally {
    server.close();
  }
});
