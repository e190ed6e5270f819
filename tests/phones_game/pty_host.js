'use strict';
// The big screen for the phones' node scripts: pty_host (LH_PTY_HOST) with the real program on a
// pseudo-terminal, asked one line at a time.
const {spawn} = require('node:child_process');
const readline = require('node:readline');

// `environment`: more of the host's environment (NO_COLOR reaches the program).
function startHost(environment = {}) {
  const host = spawn(process.env.LH_PTY_HOST, [], {
    stdio: ['pipe', 'pipe', 'inherit'], env: {...process.env, ...environment},
  });
  const lines = readline.createInterface({input: host.stdout})[Symbol.asyncIterator]();
  // The host's answer to `command`: the rest of its line.
  async function ask(command) {
    host.stdin.write(command + '\n');
    const word = command.split(' ')[0];
    for (;;) {
      const {value, done} = await lines.next();
      if (done) throw new Error('the host ended');
      if (value.startsWith(word + ' ')) return value.slice(word.length + 1);
    }
  }
  // The terminal's 25 lines of text.
  const screen = async () => JSON.parse(await ask('screen'));
  return {
    ask,
    screen,
    // True once `text` stands at row, column (within ten seconds); the screen goes to stderr if not.
    async standsAt(row, column, text) {
      if ((await ask(`wait ${row} ${column} ${text}`)) === 'true') return true;
      console.error(`not at ${row},${column}: ${text}\n${(await screen()).join('\n')}`);
      return false;
    },
    // The first true value of `check`, tried every 25 ms for `ms`; else it throws with the screen.
    async until(what, check, ms = 10000) {
      const end = Date.now() + ms;
      for (;;) {
        const value = await check();
        if (value) return value;
        if (Date.now() > end) throw new Error(`waited in vain for ${what}:\n${(await screen()).join('\n')}`);
        await new Promise((r) => setTimeout(r, 25));
      }
    },
    // Bytes as typed on the terminal: '\r' is Enter, '\x1b' Escape.
    type: (bytes) => ask('send ' + Buffer.from(bytes, 'latin1').toString('hex')),
    kill: () => host.kill(),
  };
}

module.exports = {startHost};
