'use strict';
// The start: the game's module loaded and started, or a message in Dutch that says why it cannot
// be and what to do; then the service worker that keeps the site for offline play.
(() => {
  const {tell, errorLines, phaseListeners, inGame} = lhPage;
  const moduleFile = 'letterhutsels.wasm';

  const messages = {
    file: 'Deze pagina is van schijf geopend, en zo kan een browser het spel (WebAssembly) niet ' +
        'laden. Zet er een webserver voor, bijvoorbeeld in de map van de site: ' +
        'python3 -m http.server --bind 127.0.0.1 8000, en open dan http://127.0.0.1:8000/.',
    noWebAssembly: 'Deze browser kan geen WebAssembly uitvoeren, en dat heeft het spel nodig. ' +
        'Open de pagina in een recente Firefox, Chrome, Edge of Safari, of zet WebAssembly aan.',
    missing: 'Het programma van het spel kon niet worden geladen. Kijk of er verbinding is en laad ' +
        'de pagina opnieuw; staat de site op een eigen server, zet daar dan alle bestanden van ' +
        'build-web/ neer.',
    broken: 'Het programma van het spel is beschadigd of hoort bij een andere versie van de ' +
        'pagina. Laad de pagina opnieuw; helpt dat niet, zet de site dan opnieuw op de server ' +
        '(make web).',
  };

  // The module's bytes compiled and instantiated here, so that a missing file and a broken one
  // each get their own message.
  async function instantiate(imports) {
    let response;
    try {
      response = await fetch(moduleFile);
    } catch {
      throw messages.missing;
    }
    if (!response.ok) throw messages.missing;
    try {
      const bytes = await response.arrayBuffer();
      return (await WebAssembly.instantiate(bytes, imports)).instance;
    } catch {
      throw messages.broken;
    }
  }

  let failed = false;
  function fail(text) {
    if (failed) return;
    failed = true;
    tell(text);
  }

  function start() {
    if (location.protocol === 'file:') return fail(messages.file);
    if (typeof WebAssembly !== 'object') return fail(messages.noWebAssembly);
    window.Module = {
      instantiateWasm(imports, done) {
        instantiate(imports).then((instance) => done(instance), fail);
        return {};  // the exports come through `done`
      },
      printErr: (line) => {
        errorLines.push(line);
        console.error(line);
      },
      // The runtime stopped: a trap, or memory refused.
      onAbort: () => {
        if (!failed) lhPage.stopped();
      },
    };
    // An error that no one caught stops the game where it stands, in the page's script or under
    // the program's calls.
    const stop = (error) => {
      if (failed) return;
      if (error) errorLines.push(String(error.message || error));
      lhPage.stopped();
    };
    window.addEventListener('error', (event) => stop(event.error));
    window.addEventListener('unhandledrejection', (event) => stop(event.reason));
    const script = document.createElement('script');
    script.src = 'letterhutsels.js';
    script.onerror = () => fail(messages.missing);
    document.body.append(script);
  }

  // The site kept for offline play, once the game runs (so that everything it loads comes from one
  // build). A new build's worker takes over when it has all of its files: the page starts again
  // with it at once, or after the game in progress.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    const replacing = Boolean(navigator.serviceWorker.controller);
    let newBuild = false;
    const startAgainIfFree = () => {
      if (newBuild && !inGame()) location.reload();
    };
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      newBuild = replacing;
      startAgainIfFree();
    });
    phaseListeners.push(startAgainIfFree);
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
  let registered = false;
  phaseListeners.push(() => {
    if (registered) return;
    registered = true;
    keepForOffline();
  });

  start();
})();
