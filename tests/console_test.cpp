#include "console/console.h"

#include <gtest/gtest.h>

#include <cstring>

#include "virtual_console.h"

using ConsoleTest = VirtualConsoleTest;

TEST_F(ConsoleTest, PrintWrapsAfterColumn80AndScrollsFromRow24) {
  console.locate(3, 1);
  console.print(std::string(80, 'x'));
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 1);

  console.locate(1, 1);
  console.print("top");
  console.locate(24, 1);
  console.print("last");
  console.newLine();
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(text(23, 1, 4), "last");
  EXPECT_EQ(text(24, 1, 4), "    ");
  EXPECT_NE(text(1, 1, 3), "top");  // scrolled away

  console.locate(25, 1);
  console.print("row25");
  console.newLine();
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(text(25, 1, 5), "row25");  // row 25 never scrolls
  EXPECT_EQ(text(22, 1, 4), "last");
}

TEST_F(ConsoleTest, TextNotFittingTheRowStartsOnTheNext) {
  console.locate(5, 75);
  console.print("abcdefg");
  EXPECT_EQ(text(6, 1, 7), "abcdefg");
  EXPECT_EQ(text(5, 75, 6), "      ");
  console.locate(7, 75);
  console.print("abcdef");  // exactly fits
  EXPECT_EQ(text(7, 75, 6), "abcdef");
  EXPECT_EQ(console.cursorRow(), 8);
}

TEST_F(ConsoleTest, NumberFormats) {
  struct Case {
    const char* format;
    int n;
    const char* shown;
  };
  const Case cases[] = {{"##", 7, " 7"},  {"###", 0, "  0"},     {"##", -5, "-5"},
                        {"#", 10, "%10"}, {"####", 300, " 300"}, {"##", -10, "%-10"}};
  for (const auto& c : cases) {
    console.locate(1, 1);
    console.print(std::string(10, ' '));
    console.locate(1, 1);
    console.printUsing(c.format, c.n);
    EXPECT_EQ(text(1, 1, static_cast<int>(std::strlen(c.shown))), c.shown) << c.format << c.n;
  }
  console.locate(2, 1);
  console.printNumber(7);
  console.printNumber(-12);
  EXPECT_EQ(text(2, 1, 8), " 7 -12  ");
}

TEST_F(ConsoleTest, ArgumentsOutOfRangeGoToTheTrapAndHaveNoEffect) {
  console.locate(4, 4);
  console.setColor(2, 1);
  int callerLine = __LINE__ + 1;
  console.locate(26, 1);
  console.locate(1, 81);
  console.setColor(32, 0);
  console.setColor(1, 8);
  console.sound(36, 1);
  console.delay(-1);
  console.printUsing("x#", 1);
  console.readChar(0, 1);
  console.readVideoByte(0xA000, 0);
  ASSERT_EQ(errors.size(), 9u);
  for (const auto& e : errors) EXPECT_EQ(e.code, illegalFunctionCall);
  EXPECT_EQ(errors[0].place, callerLine);  // the caller's line, not the console's
  EXPECT_EQ(console.cursorRow(), 4);
  EXPECT_EQ(console.cursorColumn(), 4);
  EXPECT_EQ(console.attribute(), attribute(2, 1));
  EXPECT_EQ(console.queuedTones(), 0u);
}

TEST_F(ConsoleTest, ColoursMakeAttributes) {
  console.setColor(31, 7);
  EXPECT_EQ(console.attribute(), 0x80 | attribute(15, 7));
  console.setColor(14, 0);
  console.locate(1, 1);
  console.print("A");
  EXPECT_EQ(attributeAt(1, 1), attribute(14, 0));
  console.clearScreen();
  EXPECT_EQ(attributeAt(25, 80), attribute(14, 0));
  EXPECT_EQ(console.cursorRow(), 1);
}

TEST_F(ConsoleTest, DelayWaitsForTheNearestTickFirstOnePartial) {
  struct Case {
    double seconds;
    int ticks;
  };
  for (const Case c : {Case{0.05, 1}, Case{0.3, 5}, Case{0.5, 9}, Case{1, 18}, Case{0.02, 0}}) {
    useDisplay(true);
    backend->keyAt(0.4, "x");  // a poll at tick 0.4: the delay starts inside tick 0
    console.pollKey();
    console.pollKey();
    double start = backend->tick();
    ASSERT_NEAR(start, 0.4, 1e-3);
    console.delay(c.seconds);
    EXPECT_NEAR(backend->tick(), c.ticks == 0 ? start : c.ticks, 1e-3) << c.seconds;
  }
}

TEST_F(ConsoleTest, TimerEventRepeatsUntilOffAndOffDropsAPendingCall) {
  int calls = 0;
  std::vector<double> at;
  console.setTimerEvent(25, [&] {
    ++calls;
    at.push_back(backend->tick());
  });
  console.timerEventOn();
  console.delay(60);  // 1092 ticks: two expiries
  ASSERT_EQ(calls, 2);
  EXPECT_NEAR(at[0], 455, 1e-3);
  EXPECT_NEAR(at[1], 910, 1e-3);
  console.timerEventOff();
  console.delay(30);
  EXPECT_EQ(calls, 2);
}

TEST_F(ConsoleTest, TimerHandlerRunsAtTheNextPoll) {
  int calls = 0;
  console.setTimerEvent(1, [&] { ++calls; });
  console.timerEventOn();
  backend->keyAt(100, "x");
  std::string key;
  while ((key = console.pollKey()).empty()) {
  }
  EXPECT_EQ(calls, 5);  // ticks 18, 36, 54, 72, 90
}

TEST_F(ConsoleTest, ToneQueueHoldsThirtyTwoAndEndProgramWaitsForTheRest) {
  for (int i = 0; i < 32; ++i) console.sound(440, 2);
  EXPECT_NEAR(backend->tick(), 0, 1e-3);  // 32 fit without waiting
  console.sound(440, 2);
  EXPECT_NEAR(backend->tick(), 2, 1e-3);  // the 33rd waits for the first to end
  const auto& tones = backend->tones();
  ASSERT_EQ(tones.size(), 33u);
  EXPECT_NEAR(tones[32].startTick, 64, 1e-3);  // each starts when the one before ends
  EXPECT_THROW(console.endProgram(), ProgramEnd);
  EXPECT_NEAR(backend->tick(), 66, 1e-3);
  EXPECT_TRUE(backend->closed());
}

TEST_F(ConsoleTest, KeysComeInOrderAndTheBufferHoldsFifteen) {
  for (int i = 0; i < 20; ++i) backend->keyAt(1, std::string(1, static_cast<char>('a' + i)));
  console.delay(0.1);
  std::string taken;
  for (std::string k; !(k = console.pollKey()).empty();) taken += k;
  EXPECT_EQ(taken, "abcdefghijklmno");
}

TEST_F(ConsoleTest, DisplayMemoryOfThePresentAdapterOnly) {
  console.locate(1, 1);
  console.setColor(3, 1);
  console.print("H");
  EXPECT_EQ(console.readVideoByte(colorSegment, 0), 'H');
  EXPECT_EQ(console.readVideoByte(colorSegment, 1), attribute(3, 1));
  EXPECT_EQ(console.readVideoByte(monoSegment, 0), 0xFF);

  ScreenCells out{};
  console.copyScreenOut(colorSegment, out);
  EXPECT_EQ(out, console.cells());
  console.copyScreenOut(monoSegment, out);
  EXPECT_EQ(out[0], 0xFFFF);

  useDisplay(false);
  console.print("H");
  EXPECT_EQ(console.readVideoByte(monoSegment, 0), 'H');
  EXPECT_EQ(console.readVideoByte(colorSegment, 0), 0xFF);
}

TEST_F(ConsoleTest, RandomIsUniformInUnitIntervalAndSeededFromTheClock) {
  console.randomize();
  double lo = 1, hi = 0, sum = 0;
  for (int i = 0; i < 10000; ++i) {
    double r = console.random();
    lo = std::min(lo, r), hi = std::max(hi, r), sum += r;
  }
  EXPECT_GE(lo, 0);
  EXPECT_LT(hi, 1);
  EXPECT_NEAR(sum / 10000, 0.5, 0.02);
  useDisplay(true, 1);
  console.randomize();
  double first = console.random();
  useDisplay(true, 2);
  console.randomize();
  EXPECT_NE(console.random(), first);
}

TEST(Cp437, LiteralsAreConvertedAtCompileTime) {
  constexpr auto frame = "╔═░█▀▄▌▐║é"_cp437;
  static_assert(frame.size() == 10);
  EXPECT_EQ(std::string(frame), "\xC9\xCD\xB0\xDB\xDF\xDC\xDD\xDE\xBA\x82");
  EXPECT_EQ(unicodeToCp437(U'☺'), 1);
  EXPECT_EQ(unicodeToCp437(U'€'), -1);
}
