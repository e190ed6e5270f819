'use strict';
// The controls for a finger: buttons that say what they do on the screen at hand, a keyboard of
// letters on the page for the answer field, and the device's own keyboard through a field that
// stays empty. What the device's keyboard composes is taken once, when it is committed.
(() => {
  const {pushKey, phaseListeners} = lhPage;
  const extended = (scan) => 0x110000 + scan;
  const enter = 13, escape = 27, backspace = 8, pageUp = extended(73), pageDown = extended(81);
  const digit = (d) => 48 + d;

  // [label, key] for each screen.
  const buttonsOf = {
    menu: () => [['Spelen', digit(1)], ['Instrukties', digit(2)], ['Einde', digit(9)]],
    playerCount: () => [['1 speler', digit(1)], ['2 spelers', digit(2)], ['3 spelers', digit(3)],
                        ['Terug', escape]],
    instructions: () => [['Vorige', pageUp], ['Volgende', pageDown], ['Menu', escape]],
    round: ({players}) => [...Array(players).keys()].map((i) => [`Speler ${i + 1}`, digit(i + 1)])
        .concat([['Afbreken', escape]]),
    // The letters are the on-page keyboard's. No button takes the place of the buzz button, where a
    // second tap would land.
    answer: () => [],
    question: () => [['Ja', 'J'.codePointAt(0)], ['Nee', 'N'.codePointAt(0)]],
    result: () => [['Verder', enter]],
    ended: () => [],
  };

  // A control reacts at the touch, keeps the focus where it is (the letters field, and the
  // device's keyboard with it) and never selects, zooms or opens a menu.
  function control(button, key) {
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      pushKey(key);
    });
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      if (event.detail === 0) pushKey(key);  // from the keyboard or a screen reader, not a pointer
    });
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }
  function makeButton(label, key) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = label;
    control(button, key);
    return button;
  }

  const screenKeys = document.getElementById('screen-keys');
  phaseListeners.push((phase) => {
    screenKeys.replaceChildren(...(buttonsOf[phase.screen] || (() => []))(phase)
        .map(([label, key]) => makeButton(label, key)));
  });

  // The letters on the page, as a phone's keyboard has them, with Backspace and Enter.
  const letterKeys = document.getElementById('letter-keys');
  for (const row of ['QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM']) {
    const line = document.createElement('div');
    for (const letter of row) line.append(makeButton(letter, letter.codePointAt(0)));
    letterKeys.append(line);
  }
  const last = letterKeys.lastChild;
  const erase = makeButton('\u232b', backspace);
  erase.setAttribute('aria-label', 'Backspace');
  const done = makeButton('Enter', enter);
  for (const key of [erase, done]) key.classList.add('wide');
  last.prepend(erase);
  last.append(done);

  // The device's keyboard: each committed text once, whether typed key by key (beforeinput) or
  // composed as a whole word (compositionend); what is still being composed is the device's own.
  const letters = document.getElementById('letters');
  function give(text) {
    for (const c of text || '') pushKey(c.codePointAt(0));
  }
  letters.addEventListener('beforeinput', (event) => {
    if (event.isComposing || event.inputType === 'insertCompositionText') return;
    if (event.inputType === 'deleteContentBackward') pushKey(backspace);
    else if (event.inputType.startsWith('insert')) give(event.data);
    event.preventDefault();
  });
  letters.addEventListener('compositionend', (event) => {
    give(event.data);
    // The browser puts the committed text into the field after this event.
    setTimeout(() => {
      letters.value = '';
    });
  });
})();
