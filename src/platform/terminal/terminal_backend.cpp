#include "platform/terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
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
#include <utility>

#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

#include "platform/terminal/end_signals.h"

namespace {

constexpr const char* notice = "Maak het venster minstens 80 x 25 tekens groot";
constexpr int escapeDelayMs = 25;     // long enough for a sequence, short enough for Escape
constexpr int longestSleepMs = 1000;  // caps an endless wait: a missed wake-up costs no more
constexpr int lostTerminal = 128 + SIGHUP;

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

// Whatever a library prints on stderr would land in the middle of the screen. Returns the
// descriptor that keeps the old stderr, or -1 (with errno) when stderr could not be silenced.
int silenceStderr() {
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved < 0) return -1;
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || dup2(null, STDERR_FILENO) < 0) {
    int why = errno;
    if (null >= 0) ::close(null);
    ::close(saved);
    errno = why;
    return -1;
  }
  ::close(null);
  return saved;
}

std::string withoutDescriptors() {
  if (errno == EMFILE || errno == ENFILE) return "te weinig vrije bestandsdescriptors (ulimit -n)";
  return "de foutuitvoer kan niet naar /dev/null";
}

}  // namespace

TerminalBackend::TerminalBackend(ToneSink& speaker)
    : origin_(MonotonicClock::now()), speaker_(speaker) {}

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
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) {
    releaseEndSignals();
    giveStderrBack();
    return "het scherm van de terminal kan niet worden opgezet";
  }
  cbreak();  // not raw: Ctrl-C still interrupts
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  wtimeout(stdscr, 0);
  set_escdelay(escapeDelayMs);
  cells_.start();
  showCursor(false);
  speaker_.open();
  return std::nullopt;
}

void TerminalBackend::close() {
  if (!screen_) return;
  speaker_.close();
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  releaseEndSignals();
  giveStderrBack();
}

void TerminalBackend::giveStderrBack() {
  if (savedStderr_ < 0) return;
  dup2(savedStderr_, STDERR_FILENO);
  ::close(savedStderr_);
  savedStderr_ = -1;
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
  int top = (LINES - screenRows) / 2, left = (COLS - screenColumns) / 2;
  for (std::size_t i = 0; i < page_.size(); ++i)
    if (!shownValid_ || shown_[i] != page_[i])
      cells_.put(top + static_cast<int>(i) / screenColumns,
                 left + static_cast<int>(i) % screenColumns, page_[i]);
  shown_ = page_;
  shownValid_ = true;
  if (cursor_.visible) wmove(stdscr, top + cursor_.row - 1, left + cursor_.column - 1);
  leaveok(stdscr, !cursor_.visible);
  if (!cursor_.visible) showCursor(false);
  wnoutrefresh(stdscr);
  doupdate();
  if (cursor_.visible) showCursor(true);
}

void TerminalBackend::drawNotice() {
  if (noticeShown_) return;
  showCursor(false);
  werase(stdscr);
  int length = static_cast<int>(std::strlen(notice));
  mvwaddnstr(stdscr, LINES / 2, std::max(0, (COLS - length) / 2), notice, COLS);
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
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

// Reads all the terminal has sent; false when there was nothing.
bool TerminalBackend::readInput() {
  bool any = false;
  wint_t value = 0;
  int status;
  while ((status = wget_wch(stdscr, &value)) != ERR) {
    any = true;
    if (status == KEY_CODE_YES && value == KEY_RESIZE) {
      relayout();
      continue;
    }
    if (auto key = decoder_.feed({status == KEY_CODE_YES, value})) keep(*key);
  }
  if (auto key = decoder_.pause()) keep(*key);
  return any;
}

// A paste of a megabyte costs no more memory than the keyboard buffer holds.
void TerminalBackend::keep(const std::string& key) {
  if (pending_.size() < typeAheadSize) pending_.push_back(key);
}

void TerminalBackend::takeKeys(std::vector<std::string>& keys) {
  endOnSignal();
  if (!screen_) return;
  readInput();
  for (auto& key : pending_) keys.push_back(std::move(key));
  pending_.clear();
}

void TerminalBackend::waitUntil(double seconds) {
  endOnSignal();
  if (!screen_ || !pending_.empty()) return;
  double remainingMs = (seconds - now()) * 1000;
  if (!(remainingMs > 0)) return;
  int timeout =
      remainingMs >= longestSleepMs ? longestSleepMs : static_cast<int>(std::ceil(remainingMs));
  pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {endSignalWakeFd(), POLLIN, 0}};
  int ready = poll(watched, std::size(watched), timeout);
  endOnSignal();
  if (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) throw ProgramEnd{lostTerminal};
  bool inputReady = ready > 0 && (watched[0].revents & POLLIN);
  if (!readInput() && inputReady && inputAtEnd()) throw ProgramEnd{lostTerminal};
}

double TerminalBackend::now() {
  return std::chrono::duration<double>(MonotonicClock::now() - origin_).count();
}

std::uint32_t TerminalBackend::clockSeed() {
  auto x = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  x ^= x >> 33;  // mixes the fast-changing low digits into every bit
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<std::uint32_t>(x);
}

void TerminalBackend::playTone(double start, double hz, double duration) {
  auto offset =
      std::chrono::duration_cast<MonotonicClock::duration>(std::chrono::duration<double>(start));
  speaker_.play(origin_ + offset, hz, duration);
}
