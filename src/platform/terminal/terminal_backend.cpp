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

#include "platform/clock_seed.h"
#include "platform/terminal/end_signals.h"

namespace {

constexpr const char* notice = "Maak het venster minstens 80 x 25 tekens groot";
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

// Whatever a library prints on stderr would land in the middle of the screen.
int silenceStderr() {
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    ::close(null);
  }
  return saved;
}

void restoreStderr(int saved) {
  if (saved < 0) return;
  dup2(saved, STDERR_FILENO);
  ::close(saved);
}

}  // namespace

TerminalBackend::TerminalBackend(ToneSink& speaker)
    : origin_(MonotonicClock::now()), speaker_(speaker) {}

std::optional<std::string> TerminalBackend::open() {
  std::setlocale(LC_ALL, "");
  if (auto why = refusal()) return why;
  catchEndSignals();
  screen_ = newterm(nullptr, stdout, stdin);
  if (!screen_) {
    releaseEndSignals();
    return "het scherm van de terminal kan niet worden opgezet";
  }
  savedStderr_ = silenceStderr();
  cbreak();  // not raw: Ctrl-C still interrupts
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  wtimeout(stdscr, 0);  // keypad stays off: the decoder reads the terminal's bytes itself
  cells_.start();
  decoder_ = KeyDecoder(cells_.utf8());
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
  restoreStderr(savedStderr_);
  savedStderr_ = -1;
  releaseEndSignals();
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
  double at = now();
  for (int c; (c = wgetch(stdscr)) != ERR;) {
    any = true;
    if (c == KEY_RESIZE) relayout();
    if (c > 0xFF) continue;
    if (auto key = decoder_.feed(static_cast<unsigned char>(c), at)) keep(*key);
  }
  if (auto key = decoder_.expire(at)) keep(*key);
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
  double remainingMs = (std::min(seconds, decoder_.deadline()) - now()) * 1000;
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
  return timeOfDaySeed();
}

void TerminalBackend::playTone(double start, double hz, double duration) {
  auto offset =
      std::chrono::duration_cast<MonotonicClock::duration>(std::chrono::duration<double>(start));
  speaker_.play(origin_ + offset, hz, duration);
}
