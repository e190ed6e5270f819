'use strict';
// Sound: each note of the console's timeline as a square wave on the audio clock, a little
// behind the console as the native speaker is. Browsers start audio at a gesture only; while the
// timeline is silent the audio context is suspended.
function lhSound(testing) {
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
}
