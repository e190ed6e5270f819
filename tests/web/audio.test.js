'use strict';
// The page's sound: the notes it schedules on Web Audio are the console's notes, pitch, start and
// length; audio starts at the first key and sleeps while the timeline is silent.
const assert = require('node:assert');
const {test} = require('node:test');
const h = require('./harness');

const tick = 1 / 18.2065;
const game = h.useGame();

const log = () => game.page.evaluate(() => lhPage.sound.log);
const soundState = () => game.page.evaluate(() => lhPage.sound.state());
const hidden = (selector) => game.page.$eval(selector, (e) => e.hidden);
async function until(what, condition, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
// The console's notes from the `from`-th on that match `pitches`, each beside what the page
// scheduled for it.
async function notesFrom(from, pitches) {
  return until(`notes of ${pitches}`, async () => {
    const {console: played, scheduled} = await log();
    for (let i = from; i + pitches.length <= played.length; ++i) {
      const notes = played.slice(i, i + pitches.length);
      if (notes.some((note, k) => note.hz !== pitches[k])) continue;
      const pairs = notes.map((note) => ({note, audio: scheduled.find((s) => s.startMs === note.startMs)}));
      if (pairs.every(({audio}) => audio)) return pairs;
    }
    return null;
  });
}
function assertSameNotes(pairs, expected) {
  assert.deepStrictEqual(pairs.map(({note}) => note.hz), expected.map(([hz]) => hz));
  pairs.forEach(({note, audio}, i) => {
    assert.ok(Math.abs(note.seconds - expected[i][1] * tick) < 1e-9, `console length ${note.seconds}`);
    assert.strictEqual(audio.hz, note.hz);
    assert.ok(Math.abs(audio.stop - audio.start - note.seconds) < 1e-6, 'audio length');
  });
  // The starts keep the timeline's spacing.
  for (let i = 1; i < pairs.length; ++i) {
    const onConsole = (pairs[i].note.startMs - pairs[0].note.startMs) / 1000;
    const onAudio = pairs[i].audio.start - pairs[0].audio.start;
    assert.ok(Math.abs(onConsole - onAudio) < 1e-6, `start ${i}: ${onAudio} s, not ${onConsole} s`);
  }
}

test('the page is silent until a key, and says that a key turns the sound on', async () => {
  assert.strictEqual(await soundState(), 'none');
  assert.strictEqual(await hidden('#sound-note'), false);
});

test('a key the menu refuses gives the error beep on the audio clock', async () => {
  await game.page.keyboard.press('5');
  assert.strictEqual(await hidden('#sound-note'), true);
  assertSameNotes(await notesFrom(0, [200]), [[200, 2]]);
});

test('silence suspends the audio, and the next note wakes it', async () => {
  await until('suspended audio', async () => (await soundState()) === 'suspended');
  await game.page.keyboard.press('7');
  const [beep] = await notesFrom(1, [200]);
  assertSameNotes([beep], [[200, 2]]);
  assert.strictEqual(await soundState(), 'running');
  // Woken in time: the beep sounds at its place on the timeline, the wake within the latency.
  assert.ok(beep.audio.late < h.allowedLateness, `${(beep.audio.late * 1000).toFixed(1)} ms late`);
});

test('the chime of a new arrangement is three abutting notes as the console plays them', async () => {
  await game.page.keyboard.press('1');
  await game.page.keyboard.press('1');
  const {console: played} = await log();
  const first = played.length;
  const chime = await notesFrom(first, [300, 500, 300]);
  assertSameNotes(chime, [[300, 0.3], [500, 0.3], [300, 0.3]]);
  for (let i = 1; i < 3; ++i) assert.strictEqual(chime[i].audio.start, chime[i - 1].audio.stop);
});

test('the browser reported no error', () => {
  assert.deepStrictEqual(game.errors, []);
});
