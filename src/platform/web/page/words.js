'use strict';
// The page's own words and its longer answer time. "Eigen woorden" takes a pasted list or a picked
// file and has the game's own reader (the same C++ as --words, in the module) say what becomes of
// it, in the same words; a list that plays is kept in the page's storage until it is removed.
// "Ruime tijd" gives the answer field 60 seconds. The game reads both as it starts, so a change
// starts it again, as the monochrome switch does.
const lhWords = (() => {
  const wordsKey = 'letterhutsels.words';
  const roomyKey = 'letterhutsels.roomyTime';
  const pastedName = 'geplakte lijst';
  const maxBytes = 1 << 20;  // the reader refuses more; a file is read no further than one byte past

  function load(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;  // storage refused: the built-in words, the usual time
    }
  }
  function store(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
      return true;
    } catch {
      return false;
    }
  }
  // {name, words}: the words as the reader gave them, one a line.
  function storedList() {
    try {
      const list = JSON.parse(load(wordsKey));
      return list && typeof list.name === 'string' && typeof list.words === 'string' ? list : null;
    } catch {
      return null;
    }
  }
  const roomyTime = load(roomyKey) === '1';

  const panel = document.getElementById('words-panel');
  const text = document.getElementById('words-text');
  const file = document.getElementById('words-file');
  const report = document.getElementById('words-report');
  const use = document.getElementById('words-use');
  const remove = document.getElementById('words-remove');
  const inPlay = document.getElementById('words-in-play');
  let checked = null;  // {name, words} of the list last read, when it plays

  // Has the game's reader read `bytes` (a Uint8Array) and shows what it says.
  function read(bytes, name) {
    if (!window.Module || !Module._lhReadWordList) {
      report.replaceChildren('Het spel is nog niet geladen; probeer het zo nog eens.');
      return;
    }
    const pointer = Module._malloc(bytes.length + 1);
    Module.HEAPU8.set(bytes, pointer);
    Module._lhReadWordList(pointer, bytes.length);  // answers through answer()
    Module._free(pointer);
    const [refusal, words, ...notes] = lastAnswer.split('\n');
    const lines = notes.filter((line) => line);
    const count = words ? words.split(' ').length : 0;
    lines.push(refusal ? `${name} ${refusal}` : `${countText(count)} ${count === 1 ? 'speelt' : 'spelen'} mee`);
    report.replaceChildren(...lines.map((line) => {
      const item = document.createElement('li');
      item.textContent = line;
      return item;
    }));
    checked = refusal ? null : {name, words: words.split(' ').join('\n')};
    use.disabled = !checked;
  }
  let lastAnswer = '';
  function answer(reading) {
    lastAnswer = reading;
  }

  const countText = (count) => `${count} ${count === 1 ? 'woord' : 'woorden'}`;

  document.getElementById('own-words').addEventListener('click', () => {
    report.replaceChildren();
    use.disabled = true;
    remove.disabled = !storedList();
    panel.showModal();
  });
  document.getElementById('words-close').addEventListener('click', () => panel.close());
  document.getElementById('words-check').addEventListener('click', () => {
    read(new TextEncoder().encode(text.value), pastedName);
  });
  file.addEventListener('change', async () => {
    const picked = file.files[0];
    if (!picked) return;
    read(new Uint8Array(await picked.slice(0, maxBytes + 1).arrayBuffer()), picked.name);
    file.value = '';
  });
  text.addEventListener('input', () => {
    checked = null;
    use.disabled = true;
  });
  use.addEventListener('click', () => {
    if (checked && store(wordsKey, JSON.stringify(checked))) location.reload();
  });
  remove.addEventListener('click', () => {
    if (store(wordsKey, null)) location.reload();
  });

  const roomySwitch = document.getElementById('roomy-time');
  roomySwitch.setAttribute('aria-pressed', String(roomyTime));
  roomySwitch.addEventListener('click', () => {
    if (store(roomyKey, roomyTime ? '0' : '1')) location.reload();
  });

  // The game says which list it plays: its own name and count, or the built-in list's.
  function playing(name, count) {
    inPlay.textContent = name ? `Woorden: ${name}, ${countText(count)}` : 'Woorden: de ingebouwde';
  }

  return {
    answer, playing, roomyTime,
    get storedName() {
      return storedList()?.name ?? '';
    },
    get storedWords() {
      return storedList()?.words ?? '';
    },
  };
})();
