#pragma once
// The DOS PC's text console: an 80x25 screen with its display memory, the keyboard's type-ahead
// buffer, the 18.2 Hz clock with its timer event, the speaker's tone queue and the random
// generator. Everything above it is unaware of the backend that shows it.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "console/backend.h"

inline constexpr std::uint16_t monoSegment = 0xB000;
inline constexpr std::uint16_t colorSegment = 0xB800;

// Codes of the error trap.
inline constexpr int illegalFunctionCall = 5;
inline constexpr int corruptedTextMemory = 242;

class Console {
 public:
  // Where an operation was called from: the caller's line, filled in by a default argument. Not
  // std::source_location, which the web build's C++ library lacks.
  class Place {
   public:
    static constexpr Place current(unsigned line = __builtin_LINE()) { return Place(line); }
    constexpr unsigned line() const { return line_; }

   private:
    constexpr explicit Place(unsigned line) : line_(line) {}
    unsigned line_;
  };

  // Starts over on a backend: blank screen in 7 on 0, cursor hidden at 1,1, empty buffers.
  void attach(Backend& backend);

  void setTextMode();
  void hideKeyLegend() {}          // row 25 is always free here
  void clearFunctionKeyTexts() {}  // function keys never type text here

  void locate(int row, int column, Place place = Place::current());
  void locate(int row, int column, bool visible, Place place = Place::current());
  void setColor(int foreground, int background, Place place = Place::current());
  void clearScreen();
  void print(std::string_view text);
  void newLine();
  void printNumber(int n);
  void printUsing(std::string_view format, int n, Place place = Place::current());

  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int readChar(int row, int column, Place place = Place::current());
  int readAttribute(int row, int column, Place place = Place::current());
  int readVideoByte(std::uint16_t segment, int offset, Place place = Place::current());
  void copyScreenOut(std::uint16_t segment, ScreenCells& cells, Place place = Place::current());
  void copyScreenIn(std::uint16_t segment, const ScreenCells& cells,
                    Place place = Place::current());

  std::string pollKey();

  void randomize();
  double random();

  void delay(double seconds, Place place = Place::current());
  void sound(double hz, double ticks, Place place = Place::current());

  void setTimerEvent(double seconds, std::function<void()> handler, Place place = Place::current());
  void timerEventOn();
  void timerEventOff();

  // Waits for the queued tones, shows the last screen, gives the terminal back and ends.
  [[noreturn]] void endProgram();

  // The error trap: `handler` runs on every failed operation, with errorCode() and errorPlace()
  // telling what and where. A failure inside the handler ends the program.
  void setErrorTrap(std::function<void()> handler) { errorTrap_ = std::move(handler); }
  int errorCode() const { return errorCode_; }
  int errorPlace() const { return errorPlace_; }
  void fail(int code, Place place);

  // For tests and tools.
  const ScreenCells& cells() const { return page_; }
  bool cursorVisible() const { return cursorVisible_; }
  int attribute() const { return attribute_; }
  double ticks();             // the clock, in ticks since the backend started
  double timerSecondsLeft();  // until the timer event is due; 0 while it is off
  std::size_t queuedTones();

 private:
  void putChar(unsigned char c);
  void scrollUp();
  void touch() {
    dirty_ = true;
    busySinceEmptyPoll_ = true;
  }
  void present();
  void takeKeys();
  void serviceTimer();
  void idle();
  void waitUntilTime(double seconds);
  void dropPlayedTones();
  bool validPosition(int row, int column, Place place);
  bool validSegment(std::uint16_t segment, Place place);
  std::uint16_t presentSegment() const;

  Backend* backend_ = nullptr;
  ScreenCells page_{};
  int row_ = 1, column_ = 1;
  bool cursorVisible_ = false;
  std::uint8_t attribute_ = 0x07;
  bool dirty_ = true;
  bool busySinceEmptyPoll_ = true;

  std::deque<std::string> typeAhead_;
  std::vector<std::string> arrived_;

  std::function<void()> timerHandler_;
  long timerPeriod_ = 0;
  long timerDue_ = 0;
  bool timerEnabled_ = false;
  bool timerPending_ = false;
  bool inTimerHandler_ = false;

  std::deque<double> toneEnds_;  // seconds at which each queued tone ends
  double timelineEnd_ = 0;

  std::mt19937 generator_;

  std::function<void()> errorTrap_;
  bool inErrorTrap_ = false;
  int errorCode_ = 0;
  int errorPlace_ = 0;
};

// The one console of the program.
extern Console console;
