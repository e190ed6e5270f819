#pragma once
// The real letterhutsels on a pseudo-terminal with libvterm as the terminal: what a player sees,
// cell by cell with its colours, and what a player's terminal sends (keys, resizes, signals,
// hanging up). Used by the end-to-end tests and the benchmarks.
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::chrono_literals;  // timeouts read best as 300ms, 3s

// The terminal's palette numbers as libvterm reports them (ANSI order: 1 is red, 4 is blue).
namespace ansi {
enum : int {
  black,
  red,
  green,
  yellow,
  blue,
  magenta,
  cyan,
  white,
  brightBlack,
  brightRed,
  brightGreen,
  brightYellow,
  brightBlue,
  brightMagenta,
  brightCyan,
  brightWhite,
};
inline constexpr int defaultColor = -1;  // the terminal's own foreground or background
}  // namespace ansi

// How the program is started. Its environment holds only LANG, TERM, SDL_AUDIODRIVER=dummy (no
// sound on the machine running the tests) and `environment`.
struct Launch {
  int rows = 25;
  int columns = 80;
  std::optional<std::string> term = "xterm-256color";  // nullopt: TERM unset
  std::string locale = "C.UTF-8";                      // LANG
  bool stdinIsTerminal = true;                         // false: stdin from /dev/null
  bool stdoutIsTerminal = true;                        // false: stdout to /dev/null
  std::vector<int> closedDescriptors{};                // of 0-2, closed when the program starts
  std::vector<int> ignoredSignals{};                   // ignored when the program starts
  std::vector<std::pair<int, rlim_t>> limits{};        // setrlimit(resource, value) at the start
  // Started as a shell starts a job: in a process group of its own in the terminal's foreground,
  // under a parent that waits for it, so that SIGTSTP stops it (it would not in an orphaned group).
  bool jobControl = false;
  // The terminal grows or shrinks as the xterm window operation CSI 8 ; rows ; columns t asks.
  bool honoursResizeRequests = false;
  std::vector<std::string> environment{};  // more NAME=value, overriding the above
  std::vector<std::string> arguments{};    // the program's command line
  std::string program = LH_BINARY;         // or another, for a benchmark's comparison
};

// One cell of the terminal's screen.
struct Cell {
  std::string text;  // UTF-8; " " for an empty cell
  int foreground;    // ansi:: number, or ansi::defaultColor
  int background;
  bool bold, underline, blink, reverse;
};

class PtyTerminal {
 public:
  static constexpr auto defaultTimeout = 3s;

  // Starts the program (LH_BINARY) in a new pseudo-terminal.
  explicit PtyTerminal(const Launch& launch = {});
  // Kills the program if it still runs.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Waits until `condition` holds, taking in what the program writes meanwhile; false after the
  // timeout.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until `text` stands anywhere on the screen; false after the timeout.
  bool waitForText(std::string_view text, std::chrono::milliseconds timeout = defaultTimeout);
  // Waits until `text` stands at row, column (1-based); false after the timeout.
  bool waitForTextAt(int row, int column, std::string_view text,
                     std::chrono::milliseconds timeout = defaultTimeout);
  // Takes in what the program writes for `duration` (to see that something does not come).
  void settle(std::chrono::milliseconds duration);

  // `length` cells from row, column (1-based) as UTF-8 text.
  std::string text(int row, int column, int length) const;
  // A whole row of the screen.
  std::string row(int row) const;
  // The whole screen, rows joined with '\n'.
  std::string screen() const;
  // One cell, row and column 1-based.
  Cell cell(int row, int column) const;
  // Every cell, row by row.
  std::vector<Cell> cells() const;
  // Every cell as text with its colours and attributes, row by row: whole screens to compare.
  std::vector<std::string> cellTexts() const;
  // The terminal's present size.
  int rows() const { return rows_; }
  int columns() const { return columns_; }

  // Sends bytes as if typed (byte 3 is Ctrl-C).
  void send(std::string_view bytes);
  // Sends a key as this terminal encodes it in its present mode (VTERM_KEY_UP, ...).
  void press(VTermKey key);
  // Gives the terminal a new size; the program gets SIGWINCH.
  void resize(int rows, int columns);
  // Sends a signal to the program.
  void signal(int signal);
  // Stops or restarts the terminal's output, as Ctrl-S and Ctrl-Q do with flow control on: the
  // program's writes block meanwhile.
  void holdOutput(bool held);
  // Closes the terminal's side, as when its window is closed.
  void hangUp();

  // Waits for the program to end: its exit status, 128 + the signal that killed it, or nullopt
  // after the timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = defaultTimeout);
  // The program's process (for /proc and signals).
  pid_t pid() const { return pid_; }

  // True when the terminal's modes (termios) are as they were before the program started.
  bool modesRestored() const;
  // The terminal's cursor is shown.
  bool cursorVisible() const { return cursorVisible_; }
  // The terminal shows its alternate screen.
  bool alternateScreen() const { return alternateScreen_; }
  // Every byte the program wrote to the terminal.
  const std::string& output() const { return output_; }
  // When the last of it was read from the terminal: for a wait that just ended, the arrival of
  // what it waited for.
  std::chrono::steady_clock::time_point lastArrival() const { return lastArrival_; }
  // The write calls the program's main thread has made so far (its /proc io account), or -1.
  long writeCalls() const;
  // What it wrote on stderr (a pipe, not the terminal).
  const std::string& errors() const { return errors_; }

 private:
  bool pump(std::chrono::milliseconds timeout);
  static std::size_t cellCount(std::string_view text);
  static int onTermProp(VTermProp prop, VTermValue* value, void* self);
  static void onOutput(const char* bytes, size_t length, void* self);
  static int onUnrecognisedCsi(const char* leader, const long args[], int argcount,
                               const char* intermed, char command, void* self);
  static const VTermScreenCallbacks screenCallbacks;
  static const VTermParserCallbacks unrecognised;

  int rows_, columns_;
  bool honoursResizeRequests_;
  std::optional<std::pair<int, int>> requestedSize_;  // applied once libvterm has read it
  int master_ = -1, slave_ = -1, errorPipe_ = -1;
  pid_t pid_ = -1;
  pid_t waited_ = -1;  // the program, or under job control the parent that waits for it
  std::optional<int> status_;
  termios modesBefore_{};
  VTerm* vterm_ = nullptr;
  VTermScreen* vtermScreen_ = nullptr;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::string output_, errors_;
  std::chrono::steady_clock::time_point lastArrival_{};
};
