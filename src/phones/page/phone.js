'use strict';
// The phone as a buzzer: joins the game on the big screen with its room code, then shows what
// this player may do now. Everything it sends is a short text frame; the hub decides what counts.
(() => {
  const $ = (id) => document.getElementById(id);
  const boxes = [...document.querySelectorAll('#code input')];
  const names = ['', 'Speler 1', 'Speler 2', 'Speler 3'];
  const places = ['eerste', 'tweede', 'derde'];
  // For this long after the keyboard appears a tap on it does nothing: taps that mash the buzz
  // would otherwise land on it as letters.
  const keyboardRest = 400;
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
  let over = false;        // the program has said it ended: look for it again quietly
  let freed = false;       // the host freed this phone's seat: it is not offered another
  let heard = 0;           // performance.now() of the last frame from the hub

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
  $('meedoen').addEventListener('click', () => {
    awake.start();  // the tap lets the page play the video that keeps the screen on
    join();
  });
  $('meespelen').addEventListener('click', () => send('play 0'));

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
      heard = performance.now();
      if (seat >= 0) listen(s);
      let m;
      try { m = JSON.parse(e.data); } catch { return; }
      if (m.type === 'ping') send(`pong ${m.id} ${performance.now().toFixed(3)}`);
      else if (m.type === 'seat') seated(m);
      else if (m.type === 'state') { state = m; render(); }
      else if (m.type === 'late') { late = true; render(); }
      else if (m.type === 'refused') refused(m.reason);
      else if (m.type === 'ended') ended();
    };
    s.onclose = () => {
      clearTimeout(giveUp);
      dropped();
    };
  }

  function dropped() {
    clearTimeout(silence);
    socket = null;
    awake.stop();
    if (seat >= 0 && !over) $('reconnecting').hidden = false;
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

  // The seat and the code are kept: a program started again on this address takes them back.
  function ended() {
    over = true;
    $('reconnecting').hidden = true;
    $('ended').hidden = false;
  }

  // A code that no longer admits (a new one, or a room that ended) is forgotten, and the form
  // stands empty and ready to type in, whatever overlay stood before.
  const codeRefusals = {
    code: 'Die code klopt niet. Kijk op het grote scherm.',
    wait: 'Te veel foute codes. Wacht even en probeer het opnieuw.',
    paused: 'Getypte codes gaan even niet. Scan de QR-code op het grote scherm.',
  };
  function refused(reason) {
    over = false;
    $('ended').hidden = true;
    if (codeRefusals[reason]) {
      $('refusal').textContent = codeRefusals[reason];
      sessionStorage.removeItem('lh-code');
      if (location.pathname !== '/') history.replaceState(null, '', '/');
      code = '';
      seat = -1;
      boxes.forEach((box) => { box.value = ''; });
      $('reconnecting').hidden = true;
      awake.stop();
      showJoin();
      boxes[0].focus();
    } else if (reason === 'full') {
      $('refusal').textContent = 'Het spel is vol.';
    }
  }

  function seated(m) {
    if (m.why === 'freed') freed = true;
    else if (m.seat) freed = false;
    $('why').hidden = !freed;
    seat = m.seat;
    token = m.token;
    localStorage.setItem('lh-token', token);
    over = false;
    $('ended').hidden = true;
    $('reconnecting').hidden = true;
    $('join').hidden = true;
    $('seated').hidden = false;
    $('viewer').href = `/scherm/${code}`;  // the big screen on this phone, with the same code
    awake.start();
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
    label($('buzz'), 'Gedrukt');
    $('buzz').disabled = true;
  });

  // The words write IJ as Y: the IJ key types Y, for a Dutch player who looks for it.
  const keyboard = $('keyboard');
  let restsUntil = 0;      // performance.now() before which the keyboard takes no tap
  let pressStarted = null;
  keyboard.addEventListener('pointerdown', () => { pressStarted = performance.now(); });
  const keyButton = (label, frame, className, spoken) => {
    const b = document.createElement('button');
    b.textContent = label;
    if (className) b.className = className;
    if (spoken) b.setAttribute('aria-label', spoken);
    b.addEventListener('click', () => {
      const began = pressStarted ?? performance.now();
      pressStarted = null;
      if (began >= restsUntil) send(frame);
    });
    keyboard.append(b);
  };
  for (const letter of 'ABCDEFGHIJKLMNOPQRSTUVWXY') keyButton(letter, `key ${letter}`);
  keyButton('IJ', 'key Y', 'ij', 'IJ, typt Y');
  keyButton('Z', 'key Z');
  keyButton('⌫', 'key back', null, 'Wissen');
  keyButton('OK', 'key enter', 'ok');

  function showKeyboard(shown) {
    if (shown && !keyboard.classList.contains('open')) {
      restsUntil = performance.now() + keyboardRest;
      keyboard.classList.add('resting');
      setTimeout(() => keyboard.classList.remove('resting'), keyboardRest);
    }
    keyboard.classList.toggle('open', shown);
  }

  // A text in the button's lines: the first large, the rest below it.
  function label(button, first, rest) {
    const lines = [first, rest].filter(Boolean).map((line, i) => {
      const span = document.createElement('span');
      span.textContent = line;
      if (i) span.className = 'points';
      return span;
    });
    button.replaceChildren(...lines.flatMap((line, i) => (i ? [' ', line] : [line])));
  }
  const points = (n) => `${n} ${n === 1 ? 'punt' : 'punten'}`;
  const setText = (id, text) => {
    const e = $(id);
    if (e.textContent !== text) e.textContent = text;
    e.hidden = !text;
  };

  let shownRound = -1;
  function render() {
    if (!state || seat < 0) return;
    const s = state;
    if (s.round !== shownRound || s.screen !== 'round') {
      if (s.round !== shownRound || !s.buzz) pressed = late = false;
      shownRound = s.round;
    }
    if (s.screen === 'round') sayAwakeOnce();
    $('me').textContent = seat ? names[seat] : 'Je kijkt mee';
    $('me').className = seat ? `player${seat}` : '';
    const others = s.seats.map((v, i) => (v === 2 && i + 1 !== seat ? names[i + 1] : null))
      .filter(Boolean);
    const watchers = s.spectators === 1 ? '1 kijkt mee' : `${s.spectators} kijken mee`;
    $('others').textContent = (others.length ? `met ${others.join(', ')}` : '') +
      (s.spectators ? ` · ${watchers}` : '');
    const playing = seat >= 1 && seat <= s.players;
    const buzzing = s.screen === 'round' && s.buzz && playing;
    const answering = s.screen === 'answer' && s.answering === seat;
    const buzzShown = buzzing || (pressed && s.screen === 'round');
    $('buzz').hidden = !buzzShown;
    if (buzzing && !pressed) {
      $('buzz').disabled = false;
      label($('buzz'), 'DRUK!', points(s.points));
    } else if (pressed) {
      $('buzz').disabled = true;
      label($('buzz'), late ? 'Te laat' : 'Gedrukt');
    }
    $('answer').hidden = !answering;
    if (answering) $('field').textContent = s.field || ' ';
    // The keyboard's place stays free while the buzz stands, so that nothing moves under a thumb.
    $('seated').classList.toggle('playing', buzzShown || answering);
    keyboard.hidden = !buzzShown && !answering;
    keyboard.classList.toggle('reserved', !answering);
    showKeyboard(answering);
    setText('status', status(s, playing, answering));
    setText('word', s.screen === 'verdict' && s.word ? `Het woord was ${s.word}.` : '');
    list('scores', s.screen === 'verdict' && s.players ? players(s) : [], s);
    const ranked = s.screen === 'result' ? s.ranking.filter((p) => p >= 1 && p <= s.players) : [];
    list('ranking', ranked, s);
    setText('personal', ranked.length ? personal(s, ranked) : '');
    $('meespelen').hidden = !(seat === 0 && !freed && s.seats.includes(0));
    $('still').hidden = !s.still;
    say(spoken(s, buzzing && !pressed, answering, ranked));
  }

  const players = (s) => [1, 2, 3].slice(0, s.players);
  const scoreLine = (s, p) => `${names[p]}: ${s.scores[p - 1]}`;
  function list(id, order, s) {
    const e = $(id);
    const lines = order.map((p) => scoreLine(s, p));
    e.hidden = !lines.length;
    if ([...e.children].map((li) => li.textContent).join('\n') === lines.join('\n')) return;
    e.replaceChildren(...order.map((p) => {
      const li = document.createElement('li');
      li.textContent = scoreLine(s, p);
      li.className = `player${p}`;
      return li;
    }));
  }

  // Where this player ended, as the big screen numbers the list.
  function personal(s, ranked) {
    const place = ranked.indexOf(seat);
    if (place < 0) return '';
    if (s.players === 1) return `Je hebt ${points(s.scores[seat - 1])}.`;
    const equal = ranked.filter((p) => p !== seat && s.scores[p - 1] === s.scores[seat - 1]);
    const line = place === 0 ? 'Je bent eerste!' : `Je bent ${places[place]}.`;
    return equal.length ? `${line} Evenveel punten als ${equal.map((p) => names[p]).join(' en ')}.`
      : line;
  }

  function verdictLine(s) {
    const who = names[s.answered];
    const mine = s.answered === seat;
    switch (s.verdict) {
      case 'GOED': return mine ? 'Goed!' : `${who} heeft het goed.`;
      case 'FOUT': return mine ? 'Fout.' : `${who} heeft het fout.`;
      case 'UW TIJD IS OM': return mine ? 'Uw tijd is om.' : `De tijd van ${who} is om.`;
      case 'HET WOORD IS NIET GERADEN': return 'Het woord is niet geraden.';
      default:
        if (!s.answered) return `Ronde ${s.round}`;
        return mine ? 'Je antwoord wordt bekeken…' : `${who} heeft geantwoord…`;
    }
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
        return verdictLine(s);
      case 'result':
        return 'De uitslag';
      case 'playerCount':
        return 'Het aantal spelers wordt gekozen…';
      default:
        return 'Wacht tot het spel begint.';
    }
  }

  // What a screen reader hears: the turn to buzz and its points, the open field, the verdict,
  // the scores; said once each time it changes.
  function spoken(s, buzzing, answering, ranked) {
    if (buzzing) return `Druk nu: ${points(s.points)}.`;
    if (answering) return 'Je veld is open. Typ het woord.';
    const lines = [$('status').textContent, $('word').textContent];
    if (s.screen === 'verdict' && s.verdict) lines.push(players(s).map((p) => scoreLine(s, p)).join(', '));
    if (ranked.length) {
      lines.push(ranked.map((p, i) => `${i + 1}. ${scoreLine(s, p)}`).join(', '));
      lines.push($('personal').textContent);
    }
    return lines.filter(Boolean).join(' ');
  }
  function say(text) {
    if ($('say').textContent !== text) $('say').textContent = text;
  }

  // The line about the screen's time-out is said once: until the first round this phone sees.
  if (localStorage.getItem('lh-awake-said')) $('awake').hidden = true;
  function sayAwakeOnce() {
    $('awake').hidden = true;
    localStorage.setItem('lh-awake-said', '1');
  }

  // Over the LAN the page is plain http, which gets no Wake Lock: a muted video that plays keeps
  // the screen on in most browsers. Its frames come from a canvas, so it needs no file.
  const awake = (() => {
    let video = null;
    return {
      start() {
        if (!video) {
          const canvas = document.createElement('canvas');
          canvas.width = canvas.height = 2;
          const paint = () => canvas.getContext('2d').fillRect(0, 0, 2, 2);
          paint();
          video = document.createElement('video');
          video.id = 'keepawake';
          video.muted = video.loop = video.playsInline = true;
          video.setAttribute('aria-hidden', 'true');
          video.srcObject = canvas.captureStream(1);
          setInterval(paint, 10000);  // a frame now and then, so that the stream goes on
          document.body.append(video);
        }
        video.play().catch(() => {});
      },
      stop() {
        video?.pause();
      },
    };
  })();

  // Back at once when the phone wakes or the network returns. A socket that has heard nothing
  // since before the pings' interval may have died while the phone slept: it is given up at once
  // rather than after the silence that gives it up otherwise.
  const soon = () => {
    if (!code || document.hidden) return;
    const open = socket && socket.readyState === WebSocket.OPEN;
    if (open && performance.now() - heard < 2500) return;
    if (open) {
      socket.onclose = null;
      socket.close();
      socket = null;
    }
    pause = 250;
    connect();
  };
  document.addEventListener('visibilitychange', soon);
  document.addEventListener('resume', soon);
  window.addEventListener('pageshow', (e) => { if (e.persisted) soon(); });
  window.addEventListener('online', soon);
  // Where the browser allows it (a secure context), keep the screen on.
  if (navigator.wakeLock) {
    const lock = () => navigator.wakeLock.request('screen').catch(() => {});
    lock();
    document.addEventListener('visibilitychange', () => { if (!document.hidden) lock(); });
  }
  if (code) connect();
})();
