'use strict';
// The phone as a buzzer: joins the game on the big screen with its room code, then shows what
// this player may do now. Everything it sends is a short text frame; the hub decides what counts.
(() => {
  const $ = (id) => document.getElementById(id);
  const boxes = [...document.querySelectorAll('#code input')];
  const names = ['', 'Speler 1', 'Speler 2', 'Speler 3'];
  const answerSeconds = 25;
  let socket = null;
  let code = '';
  let seat = -1;           // -1 before joining, 0 watching, 1-3 playing
  let token = localStorage.getItem('lh-token') || '';
  let state = null;
  let pressed = false;     // this round's buzz is sent
  let late = false;
  let pause = 250;         // before the next attempt to reconnect, growing
  let retry = null;
  let silence = null;      // gives up a socket that has heard nothing for too long

  // From the QR code the address carries the room's secret, from a link perhaps the code itself.
  const codeFromPath = /^\/J\/([A-Za-z]{4}|[0-9A-Z]{20})$/.exec(location.pathname);
  if (codeFromPath) code = codeFromPath[1].toUpperCase();
  else code = sessionStorage.getItem('lh-code') || '';
  boxes.forEach((box, i) => {
    box.value = code.length === 4 ? code[i] : '';
    box.addEventListener('input', () => {
      box.value = box.value.replace(/[^a-z]/gi, '').slice(-1).toUpperCase();
      if (box.value && boxes[i + 1]) boxes[i + 1].focus();
    });
    box.addEventListener('keydown', (e) => {
      if (e.key === 'Backspace' && !box.value && boxes[i - 1]) boxes[i - 1].focus();
      if (e.key === 'Enter') join();
    });
  });
  $('meedoen').addEventListener('click', join);

  function send(text) {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send(text);
  }

  function join() {
    code = boxes.map((b) => b.value).join('').toUpperCase();
    if (!/^[A-Z]{4}$/.test(code)) {
      $('refusal').textContent = 'De code heeft vier letters.';
      return;
    }
    sessionStorage.setItem('lh-code', code);
    if (!socket || socket.readyState !== WebSocket.OPEN) return connect();
    send(`join ${code} 0${token ? ' ' + token : ''}`);
  }

  // A socket that is not open is given up: an attempt made while the network was away may hang
  // in CONNECTING for as long as the browser likes.
  function connect() {
    clearTimeout(retry);
    retry = null;
    if (socket && socket.readyState === WebSocket.OPEN) return;
    if (socket) {
      socket.onclose = null;
      socket.close();
    }
    const s = new WebSocket(`${location.protocol === 'https:' ? 'wss' : 'ws'}://${location.host}/ws`);
    socket = s;
    const giveUp = setTimeout(() => s.close(), 3000);
    s.onopen = () => {
      clearTimeout(giveUp);
      pause = 250;
      if (code) send(`join ${code} 0${token ? ' ' + token : ''}`);
    };
    s.onmessage = (e) => {
      if (seat >= 0) listen(s);
      let m;
      try { m = JSON.parse(e.data); } catch { return; }
      if (m.type === 'ping') send(`pong ${m.id} ${performance.now().toFixed(3)}`);
      else if (m.type === 'seat') seated(m);
      else if (m.type === 'state') { state = m; render(); }
      else if (m.type === 'late') { late = true; render(); }
      else if (m.type === 'refused') refused(m.reason);
    };
    s.onclose = () => {
      clearTimeout(giveUp);
      dropped();
    };
  }

  function dropped() {
    clearTimeout(silence);
    socket = null;
    if (seat >= 0) $('reconnecting').hidden = false;
    retry = setTimeout(connect, pause);
    pause = Math.min(pause * 2, 5000);
  }

  // The hub pings a seated phone every 2 s: a socket that has heard nothing for 5 s is given up,
  // since a lost network can leave it open, or closing, for as long as the browser likes.
  function listen(s) {
    clearTimeout(silence);
    silence = setTimeout(() => {
      if (socket !== s) return;
      s.onclose = null;
      s.close();
      dropped();
    }, 5000);
  }

  // A code that no longer admits (a new one, or a room that ended) is forgotten, and the form
  // stands empty and ready to type in, whatever overlay stood before.
  const codeRefusals = {
    code: 'Die code klopt niet. Kijk op het grote scherm.',
    wait: 'Te veel foute codes. Wacht even en probeer het opnieuw.',
    paused: 'Getypte codes gaan even niet. Scan de QR-code op het grote scherm.',
  };
  function refused(reason) {
    if (codeRefusals[reason]) {
      $('refusal').textContent = codeRefusals[reason];
      sessionStorage.removeItem('lh-code');
      if (location.pathname !== '/') history.replaceState(null, '', '/');
      code = '';
      seat = -1;
      boxes.forEach((box) => { box.value = ''; });
      $('reconnecting').hidden = true;
      showJoin();
      boxes[0].focus();
    } else if (reason === 'full') {
      $('refusal').textContent = 'Het spel is vol.';
    }
  }

  function seated(m) {
    seat = m.seat;
    token = m.token;
    localStorage.setItem('lh-token', token);
    $('reconnecting').hidden = true;
    $('join').hidden = true;
    $('seated').hidden = false;
    render();
  }

  function showJoin() {
    $('join').hidden = false;
    $('seated').hidden = true;
  }

  // The press: its time stamp in the page's clock (performance.now), whatever the browser's
  // event time base.
  function pressTime(e) {
    const now = performance.now();
    const stamp = e.timeStamp > 1e12 ? now - (Date.now() - e.timeStamp) : e.timeStamp;
    return Math.max(0, Math.min(stamp || now, now));
  }
  // The lift of a touch that buzzed would click what stands under it by then: the keyboard.
  $('buzz').addEventListener('touchend', (e) => e.preventDefault());
  $('buzz').addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (pressed) return;
    pressed = true;
    send(`buzz ${pressTime(e).toFixed(3)}`);
    $('buzz').textContent = 'Gedrukt';
    $('buzz').disabled = true;
  });

  const keyboard = $('keyboard');
  const keyButton = (label, frame, className) => {
    const b = document.createElement('button');
    b.textContent = label;
    if (className) b.className = className;
    b.addEventListener('click', () => send(frame));
    keyboard.append(b);
  };
  for (const letter of 'ABCDEFGHIJKLMNOPQRSTUVWXYZ') keyButton(letter, `key ${letter}`);
  keyButton('⌫', 'key back');
  keyButton('OK', 'key enter', 'ok');

  let shownRound = -1;
  function render() {
    if (!state || seat < 0) return;
    const s = state;
    if (s.round !== shownRound || s.screen !== 'round') {
      if (s.round !== shownRound || !s.buzz) pressed = late = false;
      shownRound = s.round;
    }
    $('me').textContent = seat ? names[seat] : 'Je kijkt mee';
    $('me').className = seat ? `player${seat}` : '';
    const others = s.seats.map((v, i) => (v === 2 && i + 1 !== seat ? names[i + 1] : null))
      .filter(Boolean);
    $('others').textContent = (others.length ? `met ${others.join(', ')}` : '') +
      (s.spectators ? ` · ${s.spectators} kijken mee` : '');
    const playing = seat >= 1 && seat <= s.players;
    const buzzing = s.screen === 'round' && s.buzz && playing;
    const answering = s.screen === 'answer' && s.answering === seat;
    $('buzz').hidden = !buzzing && !(pressed && s.screen === 'round');
    if (buzzing && !pressed) {
      $('buzz').disabled = false;
      $('buzz').textContent = `DRUK! ${s.points} punten`;
    } else if (pressed) {
      $('buzz').disabled = true;
      $('buzz').textContent = late ? 'Te laat' : 'Gedrukt';
    }
    $('answer').hidden = !answering;
    if (answering) {
      $('field').textContent = s.field || ' ';
      const bar = $('bar');
      bar.style.transition = 'none';
      bar.style.width = `${(100 * s.left) / answerSeconds}%`;
      if (!s.still) {
        bar.getBoundingClientRect();  // the width above stands before it runs down
        bar.style.transition = `width ${s.left}s linear`;
        bar.style.width = '0%';
      }
    }
    $('status').textContent = status(s, playing, answering);
    const scores = $('scores');
    scores.replaceChildren();
    if (['verdict', 'result'].includes(s.screen) && s.players) {
      const order = [1, 2, 3].slice(0, s.players)
        .sort((a, b) => (s.screen === 'result' ? s.scores[b - 1] - s.scores[a - 1] : a - b));
      for (const p of order) {
        const li = document.createElement('li');
        li.textContent = `${names[p]}: ${s.scores[p - 1]}`;
        li.className = `player${p}`;
        scores.append(li);
      }
    }
    $('still').hidden = !s.still;
  }

  function status(s, playing, answering) {
    switch (s.screen) {
      case 'round':
        if (!playing) return seat ? 'Je kijkt mee met dit spel.' : `Ronde ${s.round}`;
        return s.buzz ? '' : `Ronde ${s.round}: even wachten…`;
      case 'answer':
        if (!s.answering) return 'Even wachten…';
        return answering ? 'Typ het woord:' : `${names[s.answering]} geeft antwoord…`;
      case 'verdict':
        return s.verdict || `Ronde ${s.round}`;
      case 'result':
        return 'De uitslag';
      case 'playerCount':
        return 'Het aantal spelers wordt gekozen…';
      default:
        return 'Wacht tot het spel begint.';
    }
  }

  // Back at once when the phone wakes or the network returns.
  const soon = () => {
    if (code && !(socket && socket.readyState === WebSocket.OPEN)) {
      pause = 250;
      connect();
    }
  };
  document.addEventListener('visibilitychange', () => { if (!document.hidden) soon(); });
  window.addEventListener('online', soon);
  // Where the browser allows it (a secure context), keep the screen on.
  if (navigator.wakeLock) {
    const lock = () => navigator.wakeLock.request('screen').catch(() => {});
    lock();
    document.addEventListener('visibilitychange', () => { if (!document.hidden) lock(); });
  }
  if (code) connect();
})();
