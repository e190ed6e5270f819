#pragma once
// What a console needs from the world it runs in. The Console keeps every DOS semantic itself; a
// backend only shows cells, delivers keys, tells and waits for time, and plays tones. Sound is a
// seam of its own: a backend hands the timeline to a ToneSink that it composes, so that every
// native backend takes the same speaker and the web page brings its own.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int screenRows = 25;
inline constexpr int screenColumns = 80;
inline constexpr int screenCellCount = screenRows * screenColumns;
inline constexpr double ticksPerSecond = 18.2065;  // the PC's clock
// The PC's keyboard buffer: keys beyond it are lost, so no backend need keep more between looks.
inline constexpr std::size_t typeAheadSize = 15;

// One display page as the adapter holds it: per cell a 16-bit word, character in the low byte and
// attribute in the high byte (the byte order of the PC's display memory).
using ScreenCells = std::array<std::uint16_t, screenCellCount>;

struct CursorState {
  int row = 1;     // 1..25
  int column = 1;  // 1..80
  bool visible = false;
};

// Ends the program: thrown by endProgram and by a backend that must stop (a signal, a lost
// terminal), caught in main, which returns the status.
struct ProgramEnd {
  int status = 0;
};

// The clock of every real backend, and of the tone timeline they hand to their ToneSink.
using MonotonicClock = std::chrono::steady_clock;

// The speaker side of a backend.
class ToneSink {
 public:
  virtual ~ToneSink() = default;

  // Starts getting a sound device ready and returns at once; the first screen never waits for it.
  // Without a device the sink stays silent and the game is otherwise the same.
  virtual void open() = 0;

  // A tone of the timeline, starting at `start` and lasting `seconds`; the console has already
  // placed it after the previous one. Never waits for the device. Tones of 20 kHz and above are
  // silence (the console's rests).
  virtual void play(MonotonicClock::time_point start, double hz, double seconds) = 0;

  // The console's clock stands still from now (the game is suspended, stopped, its output blocked,
  // or the too-small notice shows): nothing more sounds until resume. A tone that is sounding is
  // cut off now, with its fade. Tones played meanwhile are placed on the standing clock and wait
  // with the others. Calling it again while held changes nothing.
  virtual void hold() = 0;

  // The clock runs again after standing still for `stood`: every tone not yet played, including
  // the rest of one cut off by hold, sounds that much later than it was placed. Does nothing when
  // not held.
  virtual void resume(MonotonicClock::duration stood) = 0;

  // Lets the device play what the timeline holds up to now, ends what is still to come, and
  // releases the device. Returns promptly whatever the sound system does. Safe to call twice.
  virtual void close() = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  // True for a colour adapter (display memory at B800), false for a monochrome one (B000).
  virtual bool hasColor() const = 0;

  // Shows the page and the cursor. Called when the program polls, waits or ends.
  virtual void present(const ScreenCells& cells, CursorState cursor) = 0;

  // Appends the keys that have arrived since the last call, oldest first, in pollKey's form.
  virtual void takeKeys(std::vector<std::string>& keys) = 0;

  // Seconds since the backend started on the console's clock: a monotonic clock that stands still
  // whenever the game cannot be seen or cannot run (suspended, stopped from outside, its output
  // blocked, a notice standing in its place), so that on return everything goes on from the tick
  // it had: the reveal step, the answer timer, the tone timeline. The backend holds and resumes
  // its ToneSink with it. Never runs backwards.
  virtual double now() = 0;

  // Sleeps until `seconds` (may be infinite) or until input arrives, whichever is first. May return
  // early; callers re-check.
  virtual void waitUntil(double seconds) = 0;

  // A seed for the random generator taken from the time of day.
  virtual std::uint32_t clockSeed() = 0;

  // A tone of the speaker's timeline: it starts at `start` (seconds on the clock of now()).
  virtual void playTone(double start, double hz, double duration) = 0;

  // Gives the world back (the terminal restored). Safe to call twice.
  virtual void close() = 0;
};
