// The console's three subtle rules.
//
// When an empty poll may sleep. The game's waiting loops call pollKey without pause. A loop that
// polls again having changed nothing since its last empty poll cannot see a difference until a
// key, the timer or a tick comes, so that poll sleeps in the backend until then (idle) instead of
// spinning. Anything that might make the next poll's answer or the screen differ marks the console
// "busy since the last empty poll" and so lets the next poll return at once: every change of the
// page or cursor (touch: locate, clearScreen, print and newLine, copyScreenIn), sound, every wait
// (delay, a sound waiting for room, endProgram) and a poll that returned a key. A new operation
// that changes what a loop could observe must mark it too, or a loop waiting on it stalls until
// the next key.
//
// Which operations can run other code (re-entry). The timer handler runs only from serviceTimer,
// in pollKey and in the waits (delay, sound when the queue is full, endProgram), and never inside
// itself (inTimerHandler_). That is where the answer timer
// sets timeUp. The error trap runs from fail, called by every operation that checks its
// arguments (locate, setColor, printUsing, readChar, readAttribute, readVideoByte, copyScreenOut,
// copyScreenIn, delay, sound, setTimerEvent), before the failed operation returns with no effect;
// a failure inside the trap itself ends the program (inErrorTrap_). Both may call any console
// operation, so an operation finishes its own state changes before it polls, waits or fails.
//
// Whose time the clock tells. Every tick, wait, timer and tone is counted on the backend's now(),
// which stands still whenever the game cannot be seen or cannot run (Ctrl-Z, a stop from outside,
// blocked output, the too-small notice): on return the reveal step, the answer timer and the tone
// timeline go on from the tick they had. A DOS PC could not be suspended; a Linux player expects a
// paused game. The console itself never reads another clock.
#include "console/console.h"

#include <algorithm>
#include <cmath>
#include <limits>

Console console;

namespace {

constexpr std::size_t toneQueueSize = 32;
constexpr double tickSlack = 1e-6;  // absorbs rounding between seconds and ticks

constexpr std::uint16_t blankCell(std::uint8_t attribute) {
  return static_cast<std::uint16_t>(' ' | attribute << 8);
}

long tickIndex(double ticks) {
  return static_cast<long>(std::floor(ticks + tickSlack));
}

// Runs on scope exit; keeps re-entrancy flags right when a handler ends the program.
struct ClearOnExit {
  bool& flag;
  ~ClearOnExit() { flag = false; }
};

}  // namespace

void Console::attach(Backend& backend) {
  backend_ = &backend;
  attribute_ = 0x07;
  page_.fill(blankCell(attribute_));
  row_ = column_ = 1;
  cursorVisible_ = false;
  typeAhead_.clear();
  timerHandler_ = nullptr;
  timerEnabled_ = timerPending_ = inTimerHandler_ = false;
  toneEnds_.clear();
  timelineEnd_ = 0;
  generator_.seed(1);
  errorTrap_ = nullptr;
  inErrorTrap_ = false;
  errorCode_ = errorPlace_ = 0;
  touch();
}

void Console::setTextMode() {
  attribute_ = 0x07;
  clearScreen();
}

void Console::fail(int code, Place place) {
  errorCode_ = code;
  errorPlace_ = static_cast<int>(place.line());
  if (!errorTrap_ || inErrorTrap_) {
    backend_->close();
    throw ProgramEnd{1};
  }
  inErrorTrap_ = true;
  ClearOnExit clear{inErrorTrap_};
  errorTrap_();
}

bool Console::validPosition(int row, int column, Place place) {
  if (row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns) return true;
  fail(illegalFunctionCall, place);
  return false;
}

void Console::locate(int row, int column, Place place) {
  if (!validPosition(row, column, place)) return;
  row_ = row;
  column_ = column;
  touch();
}

void Console::locate(int row, int column, bool visible, Place place) {
  if (!validPosition(row, column, place)) return;
  cursorVisible_ = visible;
  row_ = row;
  column_ = column;
  touch();
}

void Console::setColor(int foreground, int background, Place place) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 7) {
    fail(illegalFunctionCall, place);
    return;
  }
  attribute_ =
      static_cast<std::uint8_t>((foreground & 15) | background << 4 | (foreground & 16 ? 0x80 : 0));
}

void Console::clearScreen() {
  page_.fill(blankCell(attribute_));
  row_ = column_ = 1;
  touch();
}

void Console::print(std::string_view text) {
  if (column_ > 1 && text.size() > static_cast<std::size_t>(screenColumns + 1 - column_)) newLine();
  for (char c : text) putChar(static_cast<unsigned char>(c));
}

void Console::putChar(unsigned char c) {
  page_[static_cast<std::size_t>((row_ - 1) * screenColumns + column_ - 1)] =
      static_cast<std::uint16_t>(c | attribute_ << 8);
  touch();
  if (column_ == screenColumns)
    newLine();
  else
    ++column_;
}

void Console::newLine() {
  column_ = 1;
  if (row_ >= screenRows - 1) {
    scrollUp();
    row_ = screenRows - 1;
  } else {
    ++row_;
  }
  touch();
}

// Rows 1-24 move up one; row 25 stays where it is.
void Console::scrollUp() {
  auto rowStart = [&](int row) { return page_.begin() + (row - 1) * screenColumns; };
  std::copy(rowStart(2), rowStart(screenRows), rowStart(1));
  std::fill(rowStart(screenRows - 1), rowStart(screenRows), blankCell(attribute_));
}

void Console::printNumber(int n) {
  print((n < 0 ? "-" : " ") + std::to_string(n < 0 ? -static_cast<long>(n) : n) + " ");
}

void Console::printUsing(std::string_view format, int n, Place place) {
  if (format.empty() || format.find_first_not_of('#') != std::string_view::npos) {
    fail(illegalFunctionCall, place);
    return;
  }
  std::string digits = std::to_string(n);
  if (digits.size() > format.size())
    print("%" + digits);
  else
    print(std::string(format.size() - digits.size(), ' ') + digits);
}

int Console::readChar(int row, int column, Place place) {
  if (!validPosition(row, column, place)) return 0;
  return page_[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)] & 0xFF;
}

int Console::readAttribute(int row, int column, Place place) {
  if (!validPosition(row, column, place)) return 0;
  return page_[static_cast<std::size_t>((row - 1) * screenColumns + column - 1)] >> 8;
}

std::uint16_t Console::presentSegment() const {
  return backend_->hasColor() ? colorSegment : monoSegment;
}

bool Console::validSegment(std::uint16_t segment, Place place) {
  if (segment == monoSegment || segment == colorSegment) return true;
  fail(illegalFunctionCall, place);
  return false;
}

// The adapter that is not there reads as a floating bus: all bits set.
int Console::readVideoByte(std::uint16_t segment, int offset, Place place) {
  if (!validSegment(segment, place)) return 0;
  if (offset < 0 || offset >= 2 * screenCellCount) {
    fail(illegalFunctionCall, place);
    return 0;
  }
  if (segment != presentSegment()) return 0xFF;
  std::uint16_t cell = page_[static_cast<std::size_t>(offset / 2)];
  return offset % 2 == 0 ? cell & 0xFF : cell >> 8;
}

void Console::copyScreenOut(std::uint16_t segment, ScreenCells& cells, Place place) {
  if (!validSegment(segment, place)) return;
  if (segment == presentSegment())
    cells = page_;
  else
    cells.fill(0xFFFF);
}

void Console::copyScreenIn(std::uint16_t segment, const ScreenCells& cells, Place place) {
  if (!validSegment(segment, place) || segment != presentSegment()) return;
  page_ = cells;
  touch();
}

void Console::takeKeys() {
  arrived_.clear();
  backend_->takeKeys(arrived_);
  for (auto& key : arrived_)
    if (typeAhead_.size() < typeAheadSize) typeAhead_.push_back(std::move(key));
}

void Console::present() {
  if (!dirty_) return;
  backend_->present(page_, {row_, column_, cursorVisible_});
  dirty_ = false;
}

// A loop that polls again without having done anything since its last empty poll cannot see a
// difference until a key or the timer comes: sleep until then instead of burning a core.
void Console::idle() {
  present();
  double deadline = std::numeric_limits<double>::infinity();
  if (timerEnabled_) deadline = static_cast<double>(timerDue_) / ticksPerSecond;
  backend_->waitUntil(deadline);
  takeKeys();
}

std::string Console::pollKey() {
  takeKeys();
  if (typeAhead_.empty() && !busySinceEmptyPoll_) idle();
  serviceTimer();
  present();
  busySinceEmptyPoll_ = !typeAhead_.empty();
  if (typeAhead_.empty()) return "";
  std::string key = std::move(typeAhead_.front());
  typeAhead_.pop_front();
  return key;
}

void Console::randomize() {
  generator_.seed(backend_->clockSeed());
}

double Console::random() {
  return (generator_() >> 8) * (1.0 / (1 << 24));
}

double Console::timerSecondsLeft() {
  if (!timerEnabled_) return 0;
  return std::max(0.0, (static_cast<double>(timerDue_) - ticks()) / ticksPerSecond);
}

double Console::ticks() {
  return backend_->now() * ticksPerSecond;
}

void Console::waitUntilTime(double seconds) {
  busySinceEmptyPoll_ = true;
  for (;;) {
    takeKeys();
    serviceTimer();
    present();
    if (ticks() >= seconds * ticksPerSecond - tickSlack) return;
    double wake = seconds;
    if (timerEnabled_) wake = std::min(wake, static_cast<double>(timerDue_) / ticksPerSecond);
    backend_->waitUntil(wake);
  }
}

void Console::delay(double seconds, Place place) {
  if (!(seconds >= 0 && seconds <= 86400)) {
    fail(illegalFunctionCall, place);
    return;
  }
  long ticksToWait = std::lrint(seconds * ticksPerSecond);  // nearest, a half to even
  waitUntilTime(static_cast<double>(tickIndex(ticks()) + ticksToWait) / ticksPerSecond);
}

void Console::dropPlayedTones() {
  double now = backend_->now();
  while (!toneEnds_.empty() && toneEnds_.front() <= now) toneEnds_.pop_front();
}

std::size_t Console::queuedTones() {
  dropPlayedTones();
  return toneEnds_.size();
}

void Console::sound(double hz, double ticks, Place place) {
  if (!(hz >= 37 && hz <= 32767 && ticks >= 0 && ticks <= 65535)) {
    fail(illegalFunctionCall, place);
    return;
  }
  dropPlayedTones();
  while (toneEnds_.size() >= toneQueueSize) {
    waitUntilTime(toneEnds_.front());
    dropPlayedTones();
  }
  busySinceEmptyPoll_ = true;
  double start = std::max(backend_->now(), timelineEnd_);
  double duration = ticks / ticksPerSecond;
  backend_->playTone(start, hz, duration);
  timelineEnd_ = start + duration;
  toneEnds_.push_back(timelineEnd_);
}

void Console::setTimerEvent(double seconds, std::function<void()> handler, Place place) {
  if (!(seconds >= 1 && seconds <= 86400)) {
    fail(illegalFunctionCall, place);
    return;
  }
  timerHandler_ = std::move(handler);
  timerPeriod_ = std::lrint(seconds * ticksPerSecond);
  timerDue_ = tickIndex(ticks()) + timerPeriod_;
  timerPending_ = false;
}

void Console::timerEventOn() {
  if (timerHandler_) timerEnabled_ = true;
}

void Console::timerEventOff() {
  timerEnabled_ = false;
  timerPending_ = false;
}

void Console::serviceTimer() {
  if (!timerEnabled_) return;
  long now = tickIndex(ticks());
  if (now >= timerDue_) {
    timerPending_ = true;
    while (timerDue_ <= now) timerDue_ += timerPeriod_;
  }
  if (!timerPending_ || inTimerHandler_) return;
  timerPending_ = false;
  inTimerHandler_ = true;
  ClearOnExit clear{inTimerHandler_};
  timerHandler_();
}

void Console::endProgram() {
  timerEventOff();
  waitUntilTime(timelineEnd_);
  present();
  backend_->close();
  throw ProgramEnd{0};
}
