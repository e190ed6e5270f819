'use strict';
// The big screen in a browser: the hub's cells drawn as the window draws them (the VGA's 80x25
// text mode of 9x16 cells, the PC's font, the CGA colours, its blink and cursor), shown at 4:3 and
// sharp, and the speaker's notes played with Web Audio at the moment the hub's clock gives them.
// It sends the room code and the answers to pings, nothing else. Plain ES5 and a 2D canvas, for
// the browsers of older televisions. At rest it does nothing: it draws when cells change or a
// blink phase does, and only while something shown blinks does it set a timer.
(function () {
  var columns = 80, rows = 25, cellCount = columns * rows;
  var cellWidth = 9, cellHeight = 16, modeWidth = columns * cellWidth, modeHeight = rows * cellHeight;
  var frameRate = 70.086, cursorFrames = 8, characterFrames = 16;
  var palette = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
                 0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
  var monoBlack = 0x000000, monoNormal = 0xaaaaaa, monoIntense = 0xffffff;

  function $(id) { return document.getElementById(id); }

  var font = new Uint8Array(256 * cellHeight);
  for (var f = 0; f < font.length; ++f) font[f] = parseInt(pcFontRows.substr(2 * f, 2), 16);

  // ImageData holds bytes R, G, B, A: as little-endian words that is 0xAABBGGRR.
  function word(rgb) {
    return (0xff000000 | (rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)) >>> 0;
  }
  var colour = palette.map(word);
  var mono = {black: word(monoBlack), normal: word(monoNormal), intense: word(monoIntense)};

  var mode = $('mode'), modeContext = mode.getContext('2d');
  var image = modeContext.createImageData(modeWidth, modeHeight);
  var pixels = new Uint32Array(image.data.buffer);
  var picture = $('picture'), pictureContext = picture.getContext('2d');
  var prescaled = document.createElement('canvas');

  // What the hub last sent, and the clock that gives the blink's phase.
  var screen = {
    cells: new Uint16Array(cellCount), cursor: [1, 1, 0], mono: false, shown: false,
    clock: [0, 0],  // the console's seconds at a time of the hub's clock (ms)
  };
  var offset = 0;  // this page's clock minus the hub's, milliseconds
  var drawn = {characters: true, cursor: true};  // the phases the picture shows
  var dirty = {};
  var dirtyCount = 0;
  var drawPending = false, blinkTimer = null;
  // What the picture shows now, for whoever inspects the page (the tests).
  window.viewer = {drawn: null};

  function consoleSeconds() {
    var hubNow = performance.now() - offset;
    return screen.clock[0] + (hubNow - screen.clock[1]) / 1000;
  }
  function firstHalf(seconds, frames) { return Math.floor(seconds * frameRate / frames) % 2 === 0; }
  function phasesAt(seconds) {
    return {characters: firstHalf(seconds, characterFrames), cursor: firstHalf(seconds, cursorFrames)};
  }
  function cursorIndex() {
    var c = screen.cursor;
    return c[2] ? (c[0] - 1) * columns + c[1] - 1 : -1;
  }

  function look(attribute) {
    if (!screen.mono) return [colour[attribute & 15], colour[attribute >> 4 & 7], false];
    var foreground = attribute & 7, background = attribute >> 4 & 7;
    if (background === 7 && foreground === 0) return [mono.black, mono.normal, false];
    if (foreground === 0) return [mono.black, mono.black, false];
    return [attribute & 8 ? mono.intense : mono.normal, mono.black, foreground === 1];
  }

  // One cell's 9x16 pixels as the window's raster draws it: the ninth column repeats the eighth
  // for the line and block characters 0xC0-0xDF, and is background for every other.
  function renderCell(cell, glyphShown, cursorShown) {
    var code = cell & 255, attribute = cell >> 8, l = look(attribute);
    var joined = code >= 0xc0 && code <= 0xdf;
    var out = new Uint32Array(cellWidth * cellHeight);
    for (var y = 0; y < cellHeight; ++y) {
      var bits = glyphShown ? font[code * cellHeight + y] : 0;
      bits = bits << 1 | (joined ? bits & 1 : 0);
      if (glyphShown && l[2] && y === 15) bits = 0x1ff;
      if (cursorShown && y >= 14) bits = 0x1ff;
      for (var x = 0; x < cellWidth; ++x) out[y * cellWidth + x] = bits >> (8 - x) & 1 ? l[0] : l[1];
    }
    return out;
  }
  // A screen has few different cells: each is rendered once and copied, which keeps a whole
  // screen quick in a browser that only interprets its scripts.
  var rendered = {}, renderedCount = 0;
  function drawCell(i, phases, cursorAt) {
    var cell = screen.cells[i];
    var glyphShown = !(cell & 0x8000) || phases.characters;
    var cursorShown = i === cursorAt && phases.cursor;
    var key = cell * 4 + (glyphShown ? 2 : 0) + (cursorShown ? 1 : 0) + (screen.mono ? 0x40000 : 0);
    if (!rendered[key] && ++renderedCount > 4096) {  // a few screens' worth; then afresh
      rendered = {};
      renderedCount = 1;
    }
    var cellPixels = rendered[key] || (rendered[key] = renderCell(cell, glyphShown, cursorShown));
    var top = Math.floor(i / columns) * cellHeight * modeWidth + (i % columns) * cellWidth;
    for (var y = 0; y < cellHeight; ++y)
      pixels.set(cellPixels.subarray(y * cellWidth, (y + 1) * cellWidth), top + y * modeWidth);
  }

  function markDirty(i) {
    if (!dirty[i]) { dirty[i] = true; ++dirtyCount; }
  }
  function requestDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(draw);
  }

  function draw() {
    drawPending = false;
    if (!screen.shown) return;
    var seconds = consoleSeconds(), phases = phasesAt(seconds), cursorAt = cursorIndex();
    var i;
    if (phases.characters !== drawn.characters)
      for (i = 0; i < cellCount; ++i) if (screen.cells[i] & 0x8000) markDirty(i);
    if (phases.cursor !== drawn.cursor && cursorAt >= 0) markDirty(cursorAt);
    drawn = phases;
    if (dirtyCount) {
      var first = rows, last = -1;
      for (var key in dirty) {
        i = +key;
        drawCell(i, phases, cursorAt);
        first = Math.min(first, Math.floor(i / columns));
        last = Math.max(last, Math.floor(i / columns));
      }
      dirty = {};
      dirtyCount = 0;
      modeContext.putImageData(image, 0, 0, 0, first * cellHeight, modeWidth,
                               (last - first + 1) * cellHeight);
      present(first * cellHeight, (last + 1) * cellHeight);
    }
    // `at`: when the host presented the page, on the hub's clock; `drawnMs`: now, on this one's.
    window.viewer.drawn = {cells: screen.cells.slice(), cursor: screen.cursor.slice(),
                           mono: screen.mono, seconds: seconds, at: screen.clock[1],
                           drawnMs: performance.now()};
    scheduleBlink(seconds, cursorAt);
  }

  // The next blink only while something shown blinks.
  function scheduleBlink(seconds, cursorAt) {
    clearTimeout(blinkTimer);
    blinkTimer = null;
    var blinking = cursorAt >= 0 ? cursorFrames : 0;
    if (!blinking)
      for (var i = 0; i < cellCount; ++i)
        if (screen.cells[i] & 0x8000) { blinking = characterFrames; break; }
    if (!blinking) return;
    var period = cursorFrames / frameRate;  // every change of either phase falls on this grid
    var next = (Math.floor(seconds / period) + 1) * period;
    blinkTimer = setTimeout(requestDraw, Math.max(0, (next - seconds) * 1000 + 1));
  }

  // The picture: the largest 4:3 area of the window, centred; enlarged by whole pixels, and
  // where the size is not a whole multiple, enlarged to the next one up and smoothed down.
  var area = {width: 0, height: 0, across: 1, down: 1, whole: true};
  function layout() {
    var ratio = window.devicePixelRatio || 1;
    var room = {width: Math.floor(window.innerWidth * ratio), height: Math.floor(window.innerHeight * ratio)};
    var width = Math.min(room.width, Math.floor(room.height * 4 / 3));
    var height = Math.floor(width * 3 / 4);
    area = {width: width, height: height, across: Math.ceil(width / modeWidth),
            down: Math.ceil(height / modeHeight)};
    area.whole = width % modeWidth === 0 && height % modeHeight === 0;
    picture.width = width;
    picture.height = height;
    picture.style.width = width / ratio + 'px';
    picture.style.height = height / ratio + 'px';
    picture.style.left = Math.floor((room.width - width) / 2) / ratio + 'px';
    picture.style.top = Math.floor((room.height - height) / 2) / ratio + 'px';
    prescaled.width = modeWidth * area.across;
    prescaled.height = modeHeight * area.down;
    present();
  }
  function smoothing(context, on) {
    context.imageSmoothingEnabled = on;
    context.webkitImageSmoothingEnabled = on;
  }
  // The picture of the mode's pixel rows [top, bottom) (all of them by default), and a row more
  // each side where smoothing blends them with their neighbours.
  function present(top, bottom) {
    if (!screen.shown || !area.width) return;
    top = Math.max(0, (top || 0) - 1);
    bottom = Math.min(modeHeight, (bottom || modeHeight) + 1);
    var height = bottom - top;
    var y = Math.floor(top * area.height / modeHeight);
    var pictureHeight = Math.ceil(bottom * area.height / modeHeight) - y;
    if (area.whole) {
      smoothing(pictureContext, false);
      pictureContext.drawImage(mode, 0, top, modeWidth, height, 0, y, area.width, pictureHeight);
      return;
    }
    var p = prescaled.getContext('2d');
    smoothing(p, false);
    p.drawImage(mode, 0, top, modeWidth, height, 0, top * area.down, prescaled.width,
                height * area.down);
    smoothing(pictureContext, true);
    var sourceTop = y * prescaled.height / area.height;
    var sourceHeight = pictureHeight * prescaled.height / area.height;
    pictureContext.drawImage(prescaled, 0, sourceTop, prescaled.width, sourceHeight, 0, y,
                             area.width, pictureHeight);
  }

  function decode(text) {
    var bytes = atob(text), out = new Uint16Array(bytes.length >> 1);
    for (var i = 0; i < out.length; ++i)
      out[i] = bytes.charCodeAt(2 * i) | bytes.charCodeAt(2 * i + 1) << 8;
    return out;
  }

  function show(m) {
    var oldCursor = cursorIndex();
    if (m.whole || m.mono !== +screen.mono) for (var i = 0; i < cellCount; ++i) markDirty(i);
    screen.mono = !!m.mono;
    screen.clock = m.clock;
    screen.cursor = m.cursor;
    for (var r = 0; r < m.cells.length; ++r) {
      var at = m.cells[r][0], run = decode(m.cells[r][1]);
      for (var k = 0; k < run.length && at + k < cellCount; ++k) {
        screen.cells[at + k] = run[k];
        markDirty(at + k);
      }
    }
    if (oldCursor >= 0) markDirty(oldCursor);
    if (cursorIndex() >= 0) markDirty(cursorIndex());
    screen.shown = true;
    requestDraw();
  }

  // Sound: the speaker's square waves, each note at its start on the hub's clock and this much
  // later. The speaker too plays its timeline a buffer behind, so that a note placed as it starts
  // sounds whole; here that room is the way over the network as well.
  var behindMs = 20;
  window.viewer.behindMs = behindMs;
  var audio = null;
  var soundButton = $('sound');
  var AudioContextType = window.AudioContext || window.webkitAudioContext;
  // A running context costs the tab about a percent of a core even in silence: ten seconds after
  // the last note has ended (longer than a round's pauses, so that its notes find it running) it
  // is suspended, and the next notes resume it, which may make the first of them late.
  var restAfter = 10, resting = false, restTimer = null, lastEnd = 0;
  function showSoundButton() {
    soundButton.hidden = resting || audio.state === 'running';
  }
  function soundOn() {
    if (!AudioContextType) return;
    if (!audio) {
      audio = new AudioContextType();
      sound(0, performance.now(), 10, 0);  // the first real note comes sooner
      audio.onstatechange = showSoundButton;
      restWhenSilent();
    }
    resting = false;
    if (audio.resume) audio.resume();
    showSoundButton();
  }
  function restWhenSilent() {
    clearTimeout(restTimer);
    var wait = Math.max(0, lastEnd - audio.currentTime) + restAfter;
    restTimer = setTimeout(function () {
      if (audio.currentTime < lastEnd || audio.state !== 'running') return restWhenSilent();
      resting = true;
      audio.suspend();
    }, wait * 1000);
  }
  soundButton.addEventListener('click', soundOn);
  if (AudioContextType) soundButton.hidden = false;
  function received(notes) {
    if (!audio) return;
    if (!resting) return play(notes);
    resting = false;
    audio.resume().then(function () { play(notes); }, function () {});
  }
  function play(notes) {
    if (audio.state !== 'running') return;
    for (var i = 0; i < notes.length; ++i)
      sound(notes[i][1], notes[i][0] + offset + behindMs, notes[i][2], 0.15);
    restWhenSilent();
  }
  // A square wave from `startMs` on this page's clock for `lengthMs`: none when it is over
  // already, at once when it should have begun. The page's clock is put on the audio clock just
  // as the wave starts: on a busy page, building the nodes or the notes before this one can take
  // milliseconds, and a reading of either clock from before would put the wave off by them.
  function sound(hz, startMs, lengthMs, volume) {
    if (startMs + lengthMs <= performance.now()) return;
    var oscillator = audio.createOscillator(), gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = volume;
    oscillator.connect(gain);
    gain.connect(audio.destination);
    var begin = audio.currentTime + (startMs - performance.now()) / 1000;
    oscillator.start(Math.max(begin, audio.currentTime));
    oscillator.stop(begin + lengthMs / 1000);
    lastEnd = Math.max(lastEnd, begin + lengthMs / 1000);
  }

  // The connection: the code from /scherm/CODE, or asked for; lost and back again on a line.
  var socket = null, code = '', everShown = false, pause = 250, silence = null, lineTimer = null;
  var path = /^\/scherm\/([A-Za-z]{4})$/.exec(location.pathname);
  if (path) code = path[1].toUpperCase();
  function line(text, back) {
    clearTimeout(lineTimer);
    $('line').textContent = text;
    $('line').className = back ? 'back' : '';
    $('line').hidden = !text;
    if (back) lineTimer = setTimeout(function () { $('line').hidden = true; }, 3000);
  }
  function ask(reason) {
    $('refusal').textContent = reason || '';
    $('ask').hidden = false;
    $('code').focus();
  }
  $('ask').addEventListener('submit', function (e) {
    e.preventDefault();
    var typed = $('code').value.toUpperCase();
    if (!/^[A-Z]{4}$/.test(typed)) return ask('De code heeft vier letters.');
    code = typed;
    if (history.replaceState) history.replaceState(null, '', '/scherm/' + code);
    $('ask').hidden = true;
    connect();
  });

  function send(text) {
    if (socket && socket.readyState === 1) socket.send(text);
  }
  // The hub pings every 2 s: a socket that hears nothing for 5 s is given up.
  function listen(s) {
    clearTimeout(silence);
    silence = setTimeout(function () { if (socket === s) s.close(); }, 5000);
  }
  function connect() {
    var s = new WebSocket('ws://' + location.host + '/ws');
    socket = s;
    s.onopen = function () { pause = 250; s.send('view ' + code); listen(s); };
    s.onmessage = function (e) {
      listen(s);
      var m;
      try { m = JSON.parse(e.data); } catch (error) { return; }
      if (m.type === 'ping') send('pong ' + m.id + ' ' + performance.now().toFixed(3));
      else if (m.type === 'clock') offset = m.offset;
      else if (m.type === 'screen') {
        if (everShown && !$('line').hidden && !$('line').className) line('Weer verbonden', true);
        everShown = true;
        show(m);
      } else if (m.type === 'notes') received(m.notes);
      else if (m.type === 'refused') refused(m.reason);
    };
    s.onclose = function () {
      clearTimeout(silence);
      if (socket !== s) return;
      socket = null;
      if (!code) return;
      if (everShown) line('Verbinding met het spel kwijt; opnieuw verbinden…');
      setTimeout(connect, pause);
      pause = Math.min(pause * 2, 5000);
    };
  }
  function refused(reason) {
    // A code of letters no code has is no message to the hub.
    if (reason === 'code' || (reason === 'message' && !everShown)) {
      code = '';
      ask('Die code klopt niet.');
    } else if (reason === 'full') {
      line('Er kijken al zoveel mensen mee; opnieuw proberen…');
    }
  }

  function fullScreen() {
    var root = document.documentElement;
    var request = root.requestFullscreen || root.webkitRequestFullscreen;
    if (request) request.call(root);
  }
  $('full').addEventListener('click', fullScreen);
  document.addEventListener('keydown', function (e) {
    if (e.key === 'Enter' && $('ask').hidden) {
      fullScreen();
      soundOn();
    }
  });
  window.addEventListener('resize', layout);
  // The buttons stand over the picture only for a while after the pointer or a key moved.
  var buttonsTimer = null;
  function showButtons() {
    $('buttons').hidden = false;
    clearTimeout(buttonsTimer);
    buttonsTimer = setTimeout(function () { $('buttons').hidden = true; }, 4000);
  }
  ['mousemove', 'touchstart', 'keydown'].forEach(function (name) {
    document.addEventListener(name, showButtons);
  });
  showButtons();

  layout();
  if (code) connect();
  else ask();
})();
