#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/clock_seed.h"
#include "platform/standard_streams.h"
#include "platform/terminal/end_signals.h"
#include "platform/terminal/terminal_rescue.h"

namespace {

constexpr const char* notice = "Maak het venster minstens 80 x 25 tekens groot";
constexpr double longestSleep = 1;  // caps an endless wait: a missed wake-up costs no more
// A process stopped from outside learns it only once it runs again, and counts the stop from its
// last look at the clock; where the time matters, waits in slices of a tick keep that within a
// tick.
constexpr double timedSleep = 1 / ticksPerSecond;
// An update that takes longer than this was blocked by a terminal that took no output.
constexpr auto blockedUpdate = std::chrono::milliseconds(50);
constexpr int lostTerminal = 128 + SIGHUP;
// How long a terminal asked to grow may take to do it before the notice asks the player.
constexpr timespec growTime{0, 200'000'000};
// More than any screen shows in a legible font (an 8K screen in a 6 x 12 font: 1280 x 360); a
// terminal that reports more is taken as this large, since curses would need gigabytes for it.
constexpr int largestRows = 600, largestColumns = 1600;

std::optional<std::string> refusal() {
  if (!isatty(STDIN_FILENO)) return "de invoer is geen terminal; start het spel in een terminal";
  if (!isatty(STDOUT_FILENO)) return "de uitvoer is geen terminal; start het spel in een terminal";
  const char* type = std::getenv("TERM");
  if (!type || !*type) return "TERM is niet gezet; het soort terminal is onbekend";
  std::string name = std::string("\"") + type + "\"";
  std::string cannotAddress = "terminal " + name + " kan de cursor niet plaatsen";
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    if (status == 1) return cannotAddress;  // a hardcopy terminal
    if (status == 0) return "terminal " + name + " is onbekend (TERM)";
    return "geen terminfo-gegevens gevonden voor terminal " + name;
  }
  char* cursorAddress = tigetstr("cup");
  bool addressable = cursorAddress && cursorAddress != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  if (!addressable) return cannotAddress;
  return std::nullopt;
}

// Readable with not a byte to read: the end of the input, as after a hang-up. (Bytes that read as
// no key, such as broken UTF-8, are taken away by the read, so they never look like this.)
bool inputAtEnd() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  int waiting = 0;
  return poll(&in, 1, 0) == 1 && (in.revents & POLLIN) &&
         ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting == 0;
}

std::string withoutDescriptors() {
  if (errno == EMFILE || errno == ENFILE) return "te weinig vrije bestandsdescriptors (ulimit -n)";
  return "de foutuitvoer kan niet naar /dev/null";
}

// Output flow control would let Ctrl-S block the screen: off while it is up, so that Ctrl-S and
// Ctrl-Q are keys like others. Made part of curses' program mode, which it restores on every
// return from the shell.
void withoutFlowControl() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();
}

// What endwin would send to undo the screen: plain colours, the cursor shown, the keypad in its
// own mode, the alternate screen left.
std::string undoingStrings() {
  std::string undo;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* value = tigetstr(name);
    if (value && value != reinterpret_cast<const char*>(-1)) undo += value;
  }
  return undo;
}

bool outputTaken() {
  pollfd out{STDOUT_FILENO, POLLOUT, 0};
  return poll(&out, 1, 0) == 1;  // also a hang-up or an error, which the write then tells
}

// "Er ontbreken nog 5 regels en 1 kolom": what the window lacks of 80 x 25.
std::string missingRoom(int height, int width) {
  int missingRows = std::max(0, screenRows - height),
      missingColumns = std::max(0, screenColumns - width);
  std::vector<std::string> parts;
  if (missingRows > 0)
    parts.push_back(std::to_string(missingRows) + (missingRows == 1 ? " regel" : " regels"));
  if (missingColumns > 0)
    parts.push_back(std::to_string(missingColumns) +
                    (missingColumns == 1 ? " kolom" : " kolommen"));
  bool one = parts.size() == 1 && (missingRows + missingColumns == 1);
  std::string text = one ? "Er ontbreekt nog " : "Er ontbreken nog ";
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? " en " : "") + parts[i];
  return text;
}

// Terminals that take the xterm window operations: xterm and those that call themselves one, and
// VTE's (GNOME Terminal and its kin), which say so in VTE_VERSION.
bool takesWindowOperations() {
  const char* type = std::getenv("TERM");
  return (type && std::string_view(type).starts_with("xterm")) || std::getenv("VTE_VERSION");
}

void writeMark(const std::string& mark) {
  if (mark.empty()) return;
  [[maybe_unused]] ssize_t written = ::write(STDOUT_FILENO, mark.data(), mark.size());
}

// The terminal's size as the program takes it: what it reports, within the largest sane size.
std::optional<std::pair<int, int>> saneSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return std::nullopt;
  return std::pair{std::min<int>(size.ws_row, largestRows),
                   std::min<int>(size.ws_col, largestColumns)};
}

// Curses reads the size at its start from the terminal, unless LINES and COLUMNS say otherwise:
// they do while `start` runs, when the terminal reports more than the sane size.
template <class Start>
auto withSaneSizeAtStart(Start start) {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 ||
      (size.ws_row <= largestRows && size.ws_col <= largestColumns))
    return start();
  std::optional<std::string> givenRows, givenColumns;
  if (const char* value = std::getenv("LINES")) givenRows = value;
  if (const char* value = std::getenv("COLUMNS")) givenColumns = value;
  setenv("LINES", std::to_string(std::min<int>(size.ws_row, largestRows)).c_str(), 1);
  setenv("COLUMNS", std::to_string(std::min<int>(size.ws_col, largestColumns)).c_str(), 1);
  auto started = start();
  for (const auto& [name, value] :
       {std::pair{"LINES", givenRows}, std::pair{"COLUMNS", givenColumns}})
    value ? setenv(name, value->c_str(), 1) : unsetenv(name);
  return started;
}

timespec timespecOf(double seconds) {
  double whole = std::floor(seconds);
  return {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
}

}  // namespace

TerminalBackend::TerminalBackend(ToneSink& speaker) : speaker_(speaker) {}

TerminalBackend::~TerminalBackend() {
  close();
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

void TerminalBackend::enableWake() {
  if (wakeFd_ < 0) wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void TerminalBackend::wake() {
  std::uint64_t one = 1;
  if (wakeFd_ >= 0) (void)!write(wakeFd_, &one, sizeof one);
}

std::optional<std::string> TerminalBackend::open() {
  std::setlocale(LC_ALL, "");
  if (auto why = refusal()) return why;
  // Before anything that may make a library talk: from here on stderr is silent.
  savedStderr_ = silenceStderr();
  if (savedStderr_ < 0) return withoutDescriptors();
  if (!catchEndSignals()) {
    std::string why = withoutDescriptors();
    giveStderrBack();
    return why;
  }
  termios shellModes{};
  bool modesKnown = tcgetattr(STDOUT_FILENO, &shellModes) == 0;
  screen_ = withSaneSizeAtStart([] { return newterm(nullptr, stdout, stdin); });
  if (screen_ && modesKnown) armTerminalRescue(STDOUT_FILENO, shellModes, undoingStrings());
  if (!screen_) {
    releaseEndSignals();
    giveStderrBack();
    return "het scherm van de terminal kan niet worden opgezet";
  }
  cbreak();  // not raw: Ctrl-C still interrupts
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  wtimeout(stdscr, 0);  // keypad stays off: the decoder reads the terminal's bytes itself
  withoutFlowControl();
  askToGrow();
  bufferWholeUpdates();
  learnSynchronizedOutput();
  cells_.start();
  decoder_ = KeyDecoder(cells_.utf8());
  showCursor(false);
  // The speaker's threads must leave these signals to the main flow, whose clock they stop.
  withSignalsBlocked([&] { speaker_.open(); });
  return std::nullopt;
}

// Most terminals open at 80 x 24: one that can be asked for more room is, before the notice has
// to ask the player. Only once: a window made smaller later was made so by the player.
void TerminalBackend::askToGrow() {
  if ((LINES >= screenRows && COLS >= screenColumns) || !takesWindowOperations()) return;
  doupdate();  // what curses has queued goes first
  std::string request = "\x1b[8;" + std::to_string(std::max(LINES, screenRows)) + ";" +
                        std::to_string(std::max(COLS, screenColumns)) + "t";
  if (::write(STDOUT_FILENO, request.data(), request.size()) < 0) return;
  ppoll(nullptr, 0, &growTime, nullptr);  // the resize's SIGWINCH ends it early
  takeSize();
}

// The terminal's size, now, for curses; true when it changed.
bool TerminalBackend::takeSize() {
  auto size = saneSize();
  if (!size || (size->first == LINES && size->second == COLS)) return false;
  resizeterm(size->first, size->second);
  return true;
}

// Until it has once come back from endwin, curses writes at every cursor move of an update; a
// terminal may then show half a frame. One round trip before the first frame makes it send each
// update in one write (as far as its buffer of (rows + 2) x (columns + 6) bytes goes: a step of
// the reveal or a typed letter, not a whole new screen).
void TerminalBackend::bufferWholeUpdates() {
  endwin();
  doupdate();
}

// A terminal that announces synchronized output (terminfo's Sync, DEC mode 2026) holds an update
// until it is whole, however many writes it comes in; others get nothing new.
void TerminalBackend::learnSynchronizedOutput() {
  const char* sync = tigetstr("Sync");
  if (!sync || sync == reinterpret_cast<const char*>(-1)) return;
  const char* start = tiparm(sync, 1);
  std::string startMark = start ? start : "";  // tiparm's result lasts to its next call
  const char* end = tiparm(sync, 0);
  if (startMark.empty() || !end || !*end) return;
  syncStart_ = startMark;
  syncEnd_ = end;
}

void TerminalBackend::close() {
  if (!screen_) return;
  speaker_.close();
  // A terminal that takes no output would hold the program here for ever: its modes come back
  // all the same.
  if (outputTaken())
    endwin();
  else
    reset_shell_mode();
  disarmTerminalRescue();
  delscreen(screen_);
  screen_ = nullptr;
  releaseEndSignals();
  giveStderrBack();
}

void TerminalBackend::giveStderrBack() {
  restoreStderr(savedStderr_);
}

void TerminalBackend::showSidePanel(const SidePanel& panel) {
  bool fitted = panelFits();
  panel_ = panel;
  panelDrawn_ = false;
  if (!screen_) return;
  if (fitted != panelFits()) {  // the screen moves aside
    werase(stdscr);
    shownValid_ = false;
  }
  draw();
}

bool TerminalBackend::panelFits() const {
  return panel_ && COLS >= screenColumns + sidePanelColumns;
}

void TerminalBackend::present(const ScreenCells& cells, CursorState cursor) {
  page_ = cells;
  cursor_ = cursor;
  if (screen_) draw();
}

// Writes only the cells that differ from what the terminal shows, then one update.
void TerminalBackend::draw() {
  if (LINES < screenRows || COLS < screenColumns) {
    drawNotice();
    return;
  }
  if (noticeShown_) {
    werase(stdscr);
    noticeShown_ = shownValid_ = false;
  }
  runAgain();
  int width = screenColumns + (panelFits() ? sidePanelColumns : 0);
  int top = (LINES - screenRows) / 2, left = (COLS - width) / 2;
  for (std::size_t i = 0; i < page_.size(); ++i)
    if (!shownValid_ || shown_[i] != page_[i])
      cells_.put(top + static_cast<int>(i) / screenColumns,
                 left + static_cast<int>(i) % screenColumns, page_[i]);
  if (panelFits() && (!shownValid_ || !panelDrawn_))
    for (std::size_t i = 0; i < panel_->size(); ++i)
      cells_.put(top + static_cast<int>(i) / sidePanelColumns,
                 left + screenColumns + static_cast<int>(i) % sidePanelColumns, (*panel_)[i]);
  shown_ = page_;
  shownValid_ = true;
  panelDrawn_ = panelFits();
  if (cursor_.visible) wmove(stdscr, top + cursor_.row - 1, left + cursor_.column - 1);
  leaveok(stdscr, !cursor_.visible);
  if (!cursor_.visible) showCursor(false);
  update();
  if (cursor_.visible) showCursor(true);
}

// Sends what changed. While the terminal takes no output the game cannot be seen: the clock
// stands still until it does, and for as long as a write was blocked.
void TerminalBackend::update() {
  wnoutrefresh(stdscr);
  if (!outputTaken()) awaitOutput();
  now();  // the moment from which a blocked write stands still
  auto started = MonotonicClock::now();
  // The marks go in writes of their own: curses keeps its output buffer to itself (putp goes
  // through stdio) and flushes it at the end of doupdate.
  writeMark(syncStart_);
  doupdate();
  writeMark(syncEnd_);
  if (MonotonicClock::now() - started > blockedUpdate) {
    standStill(true);
    if (!noticeShown_) runAgain();
  }
}

void TerminalBackend::awaitOutput() {
  standStill(false);
  pollfd watched[] = {{STDOUT_FILENO, POLLOUT, 0}, {endSignalWakeFd(), POLLIN, 0}};
  while (!(watched[0].revents & (POLLOUT | POLLHUP | POLLERR | POLLNVAL))) {
    ppoll(watched, std::size(watched), nullptr, nullptr);
    endOnSignal();
    // Job control waits for the screen, but must not wake this wait over and over; a later
    // signal still ends the wait by interrupting it.
    if (watched[1].revents) watched[1].fd = -1;
  }
  if (!noticeShown_) runAgain();
}

void TerminalBackend::standStill(bool sinceLastLook) {
  if (clock_.standing()) return;
  if (sinceLastLook)
    clock_.stopAtLastLook();
  else
    clock_.stop();
  speaker_.hold();
}

void TerminalBackend::runAgain() {
  if (clock_.standing()) speaker_.resume(clock_.run());
}

// The game cannot be seen: its clock stands still until it can.
void TerminalBackend::drawNotice() {
  if (noticeShown_) return;
  standStill(false);
  noticeShown_ = true;
  showCursor(false);
  werase(stdscr);
  int row = (LINES - 1) / 2;
  for (const std::string& line : {std::string(notice), missingRoom(LINES, COLS)}) {
    if (row >= LINES) break;
    int length = static_cast<int>(line.size());
    mvwaddnstr(stdscr, row++, std::max(0, (COLS - length) / 2), line.c_str(), COLS);
  }
  update();
  shownValid_ = false;
}

void TerminalBackend::showCursor(bool visible) {
  if (cursorShown_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorShown_ = visible;
}

// A new window size: everything again from the last page, placed for the new size.
void TerminalBackend::relayout() {
  clearok(curscr, TRUE);
  werase(stdscr);
  shownValid_ = noticeShown_ = false;
  draw();
}

// Reads all the terminal has sent; false when there was nothing. Each byte counts as come when it
// was read, not when the reading began: a long paste takes longer to read than the escape delay,
// and a sequence in it must not expire at the first moment the input runs dry.
bool TerminalBackend::readInput() {
  bool any = false;
  for (;;) {
    double at = now();
    int c = wgetch(stdscr);
    if (c == ERR) {
      if (auto key = decoder_.expire(at); key && !noticeShown_) keep(*key);
      return any;
    }
    any = true;
    if (c > 0xFF) continue;
    auto key = decoder_.feed(static_cast<unsigned char>(c), at);
    if (key && !noticeShown_) keep(*key);  // keys typed at the notice were not meant for the game
  }
}

// A paste of a megabyte costs no more memory than the keyboard buffer holds.
void TerminalBackend::keep(const std::string& key) {
  if (pending_.size() < typeAheadSize) pending_.push_back(key);
}

void TerminalBackend::takeKeys(std::vector<std::string>& keys) {
  answerSignals();
  if (!screen_) return;
  readInput();
  for (auto& key : pending_) keys.push_back(std::move(key));
  pending_.clear();
}

// Sleeps to the nanosecond: a wait that ends late makes a step of the reveal late.
void TerminalBackend::waitUntil(double seconds) {
  answerSignals();
  if (!screen_ || !pending_.empty()) return;
  double until = std::min(seconds, decoder_.deadline());
  double remaining = until - now();
  if (!(remaining > 0)) return;
  // While the clock stands still only input (a resize) can change anything.
  bool timed = std::isfinite(until) && !clock_.standing();
  timespec timeout = timespecOf(std::min(remaining, timed ? timedSleep : longestSleep));
  // A wake that is not enabled is -1 here, which ppoll passes over.
  pollfd watched[] = {
      {STDIN_FILENO, POLLIN, 0}, {endSignalWakeFd(), POLLIN, 0}, {wakeFd_, POLLIN, 0}};
  int ready = ppoll(watched, std::size(watched), &timeout, nullptr);
  std::uint64_t wakes;
  if (watched[2].revents & POLLIN) (void)!read(wakeFd_, &wakes, sizeof wakes);
  answerSignals();
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw ProgramEnd{lostTerminal};
  bool inputReady = ready > 0 && (watched[0].revents & POLLIN);
  if (!readInput() && inputReady && inputAtEnd()) throw ProgramEnd{lostTerminal};
}

void TerminalBackend::answerSignals() {
  endOnSignal();
  if (!screen_) return;
  if (takeSuspendRequest()) suspend();
  if (takeResized() && takeSize()) relayout();
  // Stopped from outside: the clock stands from before the stop, and the redraw runs it again.
  if (takeContinued()) {
    noticeStop();
    comeBack();
  }
}

// Ctrl-Z: the terminal goes back to the shell and the clock stands still until `fg`.
void TerminalBackend::suspend() {
  standStill(false);
  endwin();
  suspendProcess();
  continuationsSeen_ = continuations();
  takeContinued();  // the continuation of this stop
  comeBack();
}

// The shell may have had the terminal meanwhile: its modes and screen again, drawn whole.
void TerminalBackend::comeBack() {
  endwin();
  cursorShown_ = -1;
  takeSize();
  relayout();
}

// A stop from outside is seen once the process runs again, before the clock is read: the clock
// stands still from its last look before the stop.
void TerminalBackend::noticeStop() {
  if (long count = continuations(); count != continuationsSeen_) {
    continuationsSeen_ = count;
    standStill(true);
  }
}

double TerminalBackend::now() {
  noticeStop();
  return clock_.now();
}

std::uint32_t TerminalBackend::clockSeed() {
  return timeOfDaySeed();
}

void TerminalBackend::playTone(double start, double hz, double duration) {
  speaker_.play(clock_.timePoint(start), hz, duration);
}
