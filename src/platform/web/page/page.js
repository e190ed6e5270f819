'use strict';
// The page's side of the web console: the canvas, the keys (keyboard, touch buttons, the letters
// field), Web Audio, the waits and the end. The game calls in through `lhPage`; nothing here knows
// the game.
const lhPage = (() => {
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const testing = new URLSearchParams(location.search).has('test');

  // The screen: the pixels of the wasm memory, sent for the rows that changed, into a picture of the
  // mode's own 720x400. The canvas holds it enlarged by whole pixels to at least the canvas's size
  // on the screen, and the browser's smoothing brings that down to the size: sharp at any scale,
  // every pixel of the mode as wide as the next.
  const picture = document.createElement('canvas');
  picture.width = 720;
  picture.height = 400;
  const pictureContext = picture.getContext('2d');
  let image = null;
  let lastDrawMs = 0;  // for the benchmarks: when the screen last changed
  function enlarge(top, rows) {
    const down = canvas.height / picture.height;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, 0, top, picture.width, rows, 0, top * down, canvas.width, rows * down);
  }
  function draw(heap, pointer, width, height, top, rows) {
    if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== pointer) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, width * height * 4),
                            width, height);
    }
    pictureContext.putImageData(image, 0, 0, 0, top, width, rows);
    enlarge(top, rows);
    if (testing) lastDrawMs = performance.now();
  }

  // As large as the room above the bar allows, at the 4:3 of a monitor.
  const stage = document.getElementById('stage');
  function fit() {
    const width = Math.floor(Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
    const height = Math.floor(width * 3 / 4);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    const across = Math.max(1, Math.ceil(width * devicePixelRatio / picture.width));
    const down = Math.max(1, Math.ceil(height * devicePixelRatio / picture.height));
    if (canvas.width === picture.width * across && canvas.height === picture.height * down) return;
    canvas.width = picture.width * across;  // which clears it
    canvas.height = picture.height * down;
    enlarge(0, picture.height);
  }
  new ResizeObserver(fit).observe(stage);

  // Keys as codes: a Unicode character, or extendedBase plus a PC scan code. The console takes them
  // when it looks; a wait ends as soon as one comes.
  const extendedBase = 0x110000;
  const typeAheadSize = 15;  // the PC's keyboard buffer
  // A wait ends with 0 when its time is up, 1 for a key, 2 when the page is hidden.
  const byTime = 0, byKey = 1, byHiding = 2;
  const keys = [];
  const keyLog = [];  // for the tests: every code given to the console
  let wakeUp = null;
  function pushKey(code) {
    if (testing) keyLog.push(code);
    if (keys.length < typeAheadSize) keys.push(code);
    if (wakeUp) wakeUp(byKey);
    startSound();
  }
  function nextKey() {
    return keys.length ? keys.shift() : -1;
  }
  function wait(ms) {
    return new Promise((resolve) => {
      if (keys.length) return resolve(byKey);
      if (document.hidden) return resolve(byHiding);
      const timer = Number.isFinite(ms) ? setTimeout(() => done(byTime), Math.ceil(ms)) : null;
      function done(why) {
        clearTimeout(timer);
        wakeUp = null;
        resolve(why);
      }
      wakeUp = done;
    });
  }
  // While hidden the game's clock stands still; this ends when the page is seen again.
  let whenShown = null;
  function shown() {
    return new Promise((resolve) => {
      if (!document.hidden) return resolve();
      whenShown = resolve;
    });
  }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && wakeUp) wakeUp(byHiding);
    if (!document.hidden && whenShown) {
      whenShown();
      whenShown = null;
    }
  });

  // What the game uses never reaches the browser; F1-F10 reach both; the rest stays the browser's.
  const gameKeys = {Enter: 13, Tab: 9, Escape: 27, Backspace: 8};
  const scanCodes = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, Home: 71, End: 79,
    PageUp: 73, PageDown: 81, Insert: 82, Delete: 83,
  };
  const shiftTab = 15, f1 = 59;
  function keyOf(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (!altGraph && (event.ctrlKey || event.altKey || event.metaKey)) return null;
    const key = event.key;
    if ([...key].length === 1) return {code: key.codePointAt(0), own: true};
    if (key === 'Tab' && event.shiftKey) return {code: extendedBase + shiftTab, own: true};
    if (key in gameKeys) return {code: gameKeys[key], own: true};
    if (key in scanCodes) return {code: extendedBase + scanCodes[key], own: true};
    const f = /^F([1-9]|10)$/.exec(key);
    if (f) return {code: extendedBase + f1 + Number(f[1]) - 1, own: false};
    return null;
  }
  let running = true;
  window.addEventListener('keydown', (event) => {
    if (!running || event.isComposing) return;
    const key = keyOf(event);
    if (!key) return;
    if (key.own) event.preventDefault();
    pushKey(key.code);
  });

  // Touch: buttons for the keys the game needs, the device's own keyboard for letters through a
  // field that stays empty. Shown where the main pointer is a finger.
  const touchKeys = document.getElementById('touch-keys');
  const letters = document.getElementById('letters');
  touchKeys.hidden = !matchMedia('(pointer: coarse)').matches;
  for (const button of touchKeys.querySelectorAll('button')) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // keeps the page still
      pushKey(Number(button.dataset.key));
    });
    // The focus stays in the letters field, and the phone's keyboard up.
    button.addEventListener('mousedown', (event) => event.preventDefault());
  }
  letters.addEventListener('input', () => {
    for (const c of letters.value) pushKey(c.codePointAt(0));
    letters.value = '';
  });
  window.addEventListener('pointerdown', startSound);

  // Sound: each note of the console's timeline as a square wave on the audio clock, a little
  // behind the console as the native speaker is. Browsers start audio at a gesture only; while the
  // timeline is silent the audio context is suspended.
  const sound = (() => {
    const latency = 0.015;  // seconds
    const earliest = 0.003;  // after the audio clock's now: a render quantum and a little
    const fade = 0.001;     // in and out within the note, so that its edges do not click
    const volume = 0.15;
    const audibleLimit = 20000;
    const idleSeconds = 0.5;  // of silence before suspending
    let audio = null;
    let pending = [];
    let last = {endMs: -Infinity, audioEnd: 0};
    let suspendTimer = null;
    const log = {console: [], scheduled: []};

    function start() {
      if (audio) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      document.getElementById('sound-note').hidden = true;
      if (audio.state === 'running') suspendWhenSilent();
    }
    function play(startMs, hz, seconds) {
      if (testing) log.console.push({startMs, hz, seconds});
      if (!audio || hz >= audibleLimit || seconds <= 0) return;
      pending.push({startMs, hz, seconds});
      if (held) return;
      if (audio.state === 'running') flush();
      else audio.resume().then(flush, () => {});
    }
    function flush() {
      for (const note of pending) schedule(note);
      pending = [];
      suspendWhenSilent();
    }
    // A note that follows the previous one without a gap starts where that one ended on the audio
    // clock, so that the timeline's joins stay exact. A note whose place has passed while the audio
    // woke up starts at once, whole, and those that follow it keep their places after it.
    function schedule(note) {
      const follows = Math.abs(note.startMs - last.endMs) < 1e-3;
      const mapped = audio.currentTime + (note.startMs - performance.now()) / 1000 + latency;
      const at = Math.max(follows ? last.audioEnd : mapped, audio.currentTime + earliest);
      const end = at + note.seconds;
      last = {endMs: note.startMs + note.seconds * 1000, audioEnd: end};
      const oscillator = new OscillatorNode(audio, {type: 'square', frequency: note.hz});
      const envelope = new GainNode(audio, {gain: 0});
      const edge = Math.min(fade, note.seconds / 2);
      envelope.gain.setValueAtTime(0, at);
      envelope.gain.linearRampToValueAtTime(volume, at + edge);
      envelope.gain.setValueAtTime(volume, end - edge);
      envelope.gain.linearRampToValueAtTime(0, end);
      oscillator.connect(envelope).connect(audio.destination);
      oscillator.start(at);
      oscillator.stop(end);
      if (testing) {
        const late = at - mapped;  // behind the console's time plus the latency
        log.scheduled.push({startMs: note.startMs, hz: oscillator.frequency.value, start: at, stop: end, late});
      }
    }
    function suspendWhenSilent() {
      clearTimeout(suspendTimer);
      const silentIn = Math.max(0, last.audioEnd - audio.currentTime) + idleSeconds;
      suspendTimer = setTimeout(() => {
        if (!pending.length && audio.currentTime >= last.audioEnd) audio.suspend();
        else suspendWhenSilent();
      }, silentIn * 1000);
    }
    // The console's clock stands still: so does the audio clock, and every note still to come
    // sounds as much later as the clock stood.
    let held = false;
    function hold() {
      held = true;
      clearTimeout(suspendTimer);
      if (audio) audio.suspend();
    }
    function resume(stoodMs) {
      if (!held) return;
      held = false;
      last.endMs += stoodMs;
      for (const note of pending) note.startMs += stoodMs;
      if (audio && (pending.length || last.audioEnd > audio.currentTime)) {
        audio.resume().then(flush, () => {});
      }
    }
    function close() {
      if (!audio) return;
      clearTimeout(suspendTimer);
      const left = Math.max(0, last.audioEnd - audio.currentTime);
      setTimeout(() => audio.close(), left * 1000 + 50);
    }
    const state = () => (audio ? audio.state : 'none');
    return {start, play, hold, resume, close, log, state};
  })();
  function startSound() {
    sound.start();
  }

  // The end: the last screen stays, with a way to start again.
  const restart = document.getElementById('restart');
  restart.addEventListener('click', () => location.reload());
  function ended() {
    running = false;
    touchKeys.hidden = true;
    restart.hidden = false;
    restart.focus();
  }

  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  return {
    draw, nextKey, wait, shown, ended, sound, keyLog,
    get lastDrawMs() {
      return lastDrawMs;
    },
  };
})();
