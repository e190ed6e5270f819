'use strict';
// The page's side of the web console: the canvas, the keys, the waits, the screen at hand and the
// end. The game calls in through `lhPage`; nothing here knows the game beyond the names of its
// screens (PageScreen in page_phase.h). The sound is sound.js's, the touch controls touch.js's,
// the start start.js's.
const lhPage = (() => {
  const testing = new URLSearchParams(location.search).has('test');
  const canvas = document.getElementById('screen');
  // Opaque, and shown as soon as drawn without waiting on the rest of the page.
  const context = canvas.getContext('2d', {alpha: false, desynchronized: true});

  // The screen: the cells that changed, from the picture in the wasm memory, into a picture of the
  // mode's own 720x400. The canvas holds it enlarged by whole pixels to at least the canvas's size
  // on the screen, and the browser's smoothing brings that down to the size: sharp at any scale,
  // every pixel of the mode as wide as the next.
  const cellWidth = 9, cellHeight = 16;
  const picture = document.createElement('canvas');
  picture.width = 720;
  picture.height = 400;
  const pictureContext = picture.getContext('2d');
  let image = null;
  let lastDrawMs = 0;  // for the benchmarks: when the screen last changed
  const drawLog = [];  // for the tests: every rectangle of the mode drawn, [x, y, width, height]
  function enlarge(x, y, width, height) {
    const across = canvas.width / picture.width, down = canvas.height / picture.height;
    context.imageSmoothingEnabled = false;
    context.drawImage(picture, x, y, width, height, x * across, y * down, width * across, height * down);
  }
  // `runs`: row, column and count of each run of cells that changed. The picture takes them all
  // before the canvas does, so that the browser copies the picture once.
  function draw(heap, pointer, runs) {
    if (!image || image.data.buffer !== heap.buffer || image.data.byteOffset !== pointer) {
      image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, 720 * 400 * 4), 720, 400);
    }
    const rects = [];
    for (let i = 0; i < runs.length; i += 3) {
      rects.push([runs[i + 1] * cellWidth, runs[i] * cellHeight, runs[i + 2] * cellWidth, cellHeight]);
    }
    for (const [x, y, width, height] of rects) pictureContext.putImageData(image, 0, 0, x, y, width, height);
    for (const rect of rects) enlarge(...rect);
    if (testing) {
      lastDrawMs = performance.now();
      drawLog.push(...rects);
    }
  }
  // The whole picture again, on a canvas that is new or that the browser gave back empty. The wasm
  // memory holds it whole (unless it grew since, when the picture canvas still has it).
  function drawAll() {
    if (image && image.data.length) pictureContext.putImageData(image, 0, 0);
    enlarge(0, 0, picture.width, picture.height);
    if (cursorAt) placeCursor();
  }
  for (const lost of [canvas, picture]) lost.addEventListener('contextrestored', drawAll);

  // The cursor, blinked on a small canvas of its own over its lines, so that its blink wakes neither
  // the game nor the screen's canvas: at each change of phase only that small canvas is filled or
  // cleared, and nothing is drawn between. The screen's canvas and its picture hold the cells
  // without it. This costs the browser half of what drawing the lines on the screen's canvas did.
  const cursorCanvas = document.getElementById('cursor');
  const cursorContext = cursorCanvas.getContext('2d', {desynchronized: true});
  let cursorAt = null;  // row, column (0-based), top and bottom pixel rows, colour, period, lit; or null
  let blinkTimer = null;
  function cursorLines() {
    const {row, column, top, bottom} = cursorAt;
    return {x: column * cellWidth, y: row * cellHeight + top, height: bottom - top + 1};
  }
  function drawCursor() {
    cursorContext.clearRect(0, 0, cursorCanvas.width, cursorCanvas.height);
    if (!cursorAt.lit) return;
    cursorContext.fillStyle = cursorAt.colour;
    cursorContext.fillRect(0, 0, cursorCanvas.width, cursorCanvas.height);
  }
  // Over the cursor's lines on the screen's canvas, at the canvas's enlargement and shown size.
  function placeCursor() {
    const {x, y, height} = cursorLines();
    const across = canvas.width / picture.width, down = canvas.height / picture.height;
    const shownAcross = canvas.clientWidth / canvas.width, shownDown = canvas.clientHeight / canvas.height;
    cursorCanvas.width = cellWidth * across;
    cursorCanvas.height = height * down;
    const screen = canvas.getBoundingClientRect(), room = stage.getBoundingClientRect();
    Object.assign(cursorCanvas.style, {
      left: `${screen.left - room.left + x * across * shownAcross}px`,
      top: `${screen.top - room.top + y * down * shownDown}px`,
      width: `${cursorCanvas.width * shownAcross}px`, height: `${cursorCanvas.height * shownDown}px`,
      imageRendering: canvas.style.imageRendering,
    });
    cursorCanvas.hidden = false;
    drawCursor();
  }
  // Lit in the first half of each `period` (ms) counted from `start` on the page's clock.
  function blink(period, start) {
    const into = (performance.now() - start) % period;
    const lit = into < period / 2;
    if (lit !== cursorAt.lit) {
      cursorAt.lit = lit;
      drawCursor();
    }
    blinkTimer = setTimeout(() => blink(period, start), (lit ? period / 2 : period) - into);
  }
  function hideCursor() {
    clearTimeout(blinkTimer);
    cursorCanvas.hidden = true;
    cursorAt = null;
  }
  // `colour` 0xRRGGBB; `period` and `phase` in seconds, `phase` into a period now.
  function showCursor(row, column, top, bottom, colour, period, phase) {
    hideCursor();
    cursorAt = {row, column, top, bottom, colour: `#${colour.toString(16).padStart(6, '0')}`, period, lit: false};
    placeCursor();
    blink(period * 1000, performance.now() - phase * 1000);
  }

  // As large as the stage allows, at the 4:3 of a monitor. Past some tens of megapixels a browser
  // may refuse or lose the canvas: beyond that it stays smaller and is enlarged as it is shown.
  const stage = document.getElementById('stage');
  const canvasPixelLimit = 32e6;
  function fit() {
    const width = Math.floor(Math.min(stage.clientWidth, stage.clientHeight * 4 / 3));
    const height = Math.floor(width * 3 / 4);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
    let across = Math.max(1, Math.ceil(width * devicePixelRatio / picture.width));
    let down = Math.max(1, Math.ceil(height * devicePixelRatio / picture.height));
    const over = Math.sqrt(across * down * picture.width * picture.height / canvasPixelLimit);
    if (over > 1) {
      across = Math.max(1, Math.floor(across / over));
      down = Math.max(1, Math.floor(down / over));
    }
    canvas.style.imageRendering = picture.width * across < width * devicePixelRatio ? 'pixelated' : '';
    if (canvas.width === picture.width * across && canvas.height === picture.height * down) {
      if (cursorAt) placeCursor();  // the screen moved or was shown at another size
      return;
    }
    canvas.width = picture.width * across;  // which clears it
    canvas.height = picture.height * down;
    drawAll();
  }
  new ResizeObserver(fit).observe(stage);
  // A move to a screen of another density changes no size, only devicePixelRatio.
  (function watchDensity() {
    matchMedia(`(resolution: ${devicePixelRatio}dppx)`).addEventListener('change', () => {
      fit();
      watchDensity();
    }, {once: true});
  })();

  // Keys as codes: a Unicode character, or extendedBase plus a PC scan code. The console takes them
  // when it looks; a wait ends as soon as one comes.
  const extendedBase = 0x110000;
  const typeAheadSize = 15;  // the PC's keyboard buffer
  // A wait ends with 0 when its time is up, 1 for a key, 2 when the page is hidden.
  const byTime = 0, byKey = 1, byHiding = 2;
  const keys = [];
  const keyLog = [];  // for the tests: every code given to the console
  let wakeUp = null;
  const sound = lhSound(testing);
  function pushKey(code) {
    if (!running) return;
    if (testing) keyLog.push(code);
    if (keys.length < typeAheadSize) keys.push(code);
    if (wakeUp) wakeUp(byKey);
    sound.start();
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

  // What the game uses never reaches the browser, F1-F10 included (as on a PC, the game answers
  // them with its beep); the rest stays the browser's.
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
    if ([...key].length === 1) return key.codePointAt(0);
    if (key === 'Tab' && event.shiftKey) return extendedBase + shiftTab;
    if (key in gameKeys) return gameKeys[key];
    if (key in scanCodes) return extendedBase + scanCodes[key];
    const f = /^F([1-9]|10)$/.exec(key);
    if (f) return extendedBase + f1 + Number(f[1]) - 1;
    return null;
  }
  let running = true;
  let keyboardSeen = false;
  window.addEventListener('keydown', (event) => {
    if (!running || event.isComposing) return;
    if (event.target.closest && event.target.closest('dialog')) return;  // the page's own forms
    const code = keyOf(event);
    if (code === null) return;
    event.preventDefault();
    if (!keyboardSeen) {
      keyboardSeen = true;
      document.body.classList.add('keyboard');
    }
    pushKey(code);
  });
  window.addEventListener('pointerdown', () => sound.start());

  // The screen at hand, as the game tells it; a game is in progress from the player count to the
  // result.
  const inGameScreens = new Set(['playerCount', 'round', 'answer', 'question', 'result']);
  let phase = {screen: 'menu', players: 0};
  const phaseListeners = [];
  function setPhase(screen, players) {
    phase = {screen, players};
    document.body.dataset.screen = screen;
    for (const listener of phaseListeners) listener(phase);
  }
  const inGame = () => running && inGameScreens.has(phase.screen);
  // Leaving or reloading in the middle of a game asks first.
  window.addEventListener('beforeunload', (event) => {
    if (!inGame()) return;
    event.preventDefault();
    event.returnValue = '';
  });
  // The screen stays on during a game, where the browser allows it (a secure origin).
  let wakeLock = null;  // the request, which gives the lock or null
  let awake = false;
  async function keepAwake() {
    const wanted = inGame() && !document.hidden && 'wakeLock' in navigator;
    if (wanted && !wakeLock) {
      wakeLock = navigator.wakeLock.request('screen').then((lock) => {
        awake = true;
        lock.addEventListener('release', () => {
          awake = false;
        });
        return lock;
      }, () => null);
    } else if (!wanted && wakeLock) {
      const lock = await wakeLock;
      wakeLock = null;
      if (lock) lock.release();
    }
  }
  phaseListeners.push(keepAwake);
  // A hidden page loses its lock; it asks again when seen.
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) wakeLock = null;
    keepAwake();
  });

  // The monochrome display: the page's switch, kept in its storage, or else the system's wish for
  // more contrast. The game's display kind is chosen at its start, so the switch starts it again.
  const monochromeKey = 'letterhutsels.monochrome';
  function storedMonochrome() {
    try {
      return localStorage.getItem(monochromeKey);
    } catch {
      return null;  // storage refused: the system's wish alone
    }
  }
  const stored = storedMonochrome();
  const monochrome = stored !== null ? stored === '1' : matchMedia('(prefers-contrast: more)').matches;
  const monochromeSwitch = document.getElementById('monochrome');
  monochromeSwitch.setAttribute('aria-pressed', String(monochrome));
  monochromeSwitch.addEventListener('click', () => {
    try {
      localStorage.setItem(monochromeKey, monochrome ? '0' : '1');
    } catch {
      return;
    }
    location.reload();
  });

  // A message in place of the game, for what keeps it from starting or ends it.
  const message = document.getElementById('message');
  function tell(text) {
    message.querySelector('p').textContent = text;
    message.hidden = false;
  }
  message.querySelector('button').addEventListener('click', () => location.reload());

  // The end: the last screen stays, with a way to start again, and what went wrong if anything.
  const restart = document.getElementById('restart');
  restart.addEventListener('click', () => location.reload());
  const errorLines = [];  // what the program wrote on its standard error
  function ended(status) {
    running = false;
    setPhase('ended', 0);
    restart.hidden = false;
    restart.focus();
    if (status !== 0) stopped();
  }
  // The program stopped on an error: its exit status, or the runtime's trap.
  function stopped() {
    running = false;
    const detail = errorLines.length ? `: ${errorLines.join(' ')}` : '';
    tell(`Het spel is gestopt door een fout${detail}. Laad de pagina opnieuw om weer te spelen.`);
  }

  document.getElementById('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => {});
  });

  return {
    draw, showCursor, hideCursor, nextKey, wait, shown, ended, stopped, setPhase, sound, keyLog, drawLog,
    pushKey, tell, errorLines, monochrome, phaseListeners, inGame,
    get cursorAt() {
      return cursorAt;
    },
    get phase() {
      return phase;
    },
    get awake() {
      return awake;
    },
    get lastDrawMs() {
      return lastDrawMs;
    },
  };
})();
