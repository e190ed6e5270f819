// The game's clock stands still whenever the game cannot be seen or cannot run: suspended with
// Ctrl-Z, stopped from outside, its output held, the too-small notice showing. On return it goes on
// from the tick it had.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "game_places.h"
#include "pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto stood = 2s;  // each way

int pointsShown(const PtyTerminal& terminal) {
  std::string shown = terminal.text(23, 68, 2);
  return shown.find_first_of("0123456789") == std::string::npos ? -1 : std::stoi(shown);
}

double secondsSince(Clock::time_point then) {
  return std::chrono::duration<double>(Clock::now() - then).count();
}

bool timeUpShown(const PtyTerminal& terminal) {
  return terminal.screen().find("UW TIJD IS OM") != std::string::npos;
}

// Each way in turn while the answer field waits: the 25 seconds of the answer time run only while
// the game can be seen and can run.
TEST(AnswerTime, StandsStillWhileTheGameCannotBeSeenOrRun) {
  PtyTerminal terminal({.jobControl = true});
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  auto opened = Clock::now();

  terminal.send("\x1a");  // Ctrl-Z: the terminal is the shell's meanwhile
  EXPECT_TRUE(terminal.waitFor([&] { return !terminal.alternateScreen(); })) << terminal.screen();
  EXPECT_TRUE(terminal.cursorVisible());
  terminal.settle(stood);
  terminal.signal(SIGCONT);  // fg
  ASSERT_TRUE(terminal.waitFor([&] { return terminal.alternateScreen(); }));

  terminal.holdOutput(true);
  terminal.send("A");  // its echo cannot be written
  terminal.settle(stood);
  terminal.holdOutput(false);
  ASSERT_TRUE(terminal.waitForTextAt(21, 28, "A")) << terminal.screen();

  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.waitForText("Maak het venster")) << terminal.screen();
  terminal.settle(stood);
  terminal.resize(25, 80);

  // Last, with no key after it: the clock must go on by itself.
  terminal.signal(SIGSTOP);
  terminal.settle(stood);
  terminal.signal(SIGCONT);

  ASSERT_TRUE(terminal.waitFor([&] { return timeUpShown(terminal); }, 40s)) << terminal.screen();
  EXPECT_NEAR(secondsSince(opened), 25 + 4 * std::chrono::duration<double>(stood).count(), 0.5);
}

// Stopped from outside during the reveal and continued, with no key after it: the next
// arrangement comes by itself, as late as the game stood still.
TEST(Reveal, GoesOnByItselfAfterAStopFromOutside) {
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, 2)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor([&] { return pointsShown(terminal) == 29; })) << terminal.screen();
  auto stepped = Clock::now();
  terminal.signal(SIGSTOP);
  terminal.settle(stood);
  terminal.signal(SIGCONT);
  ASSERT_TRUE(terminal.waitFor([&] { return pointsShown(terminal) == 28; }, 10s))
      << terminal.screen();
  EXPECT_NEAR(secondsSince(stepped), 40 / 18.2065 + std::chrono::duration<double>(stood).count(),
              0.3);
}

// What a player types at the notice was meant to get the screen back, not for the game.
TEST(TooSmallNotice, KeysTypedAtItAreNotTaken) {
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, 2)) << terminal.screen();
  terminal.resize(24, 80);
  ASSERT_TRUE(terminal.waitForText("Maak het venster")) << terminal.screen();
  terminal.send("1");
  terminal.settle(200ms);
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.waitForTextAt(23, 68, "30")) << terminal.screen();
  terminal.settle(300ms);
  EXPECT_FALSE(terminal.cursorVisible()) << "the buzz was taken";
  terminal.send("1");
  EXPECT_TRUE(terminal.waitFor([&] { return terminal.cursorVisible(); })) << terminal.screen();
}

// With output flow control on, Ctrl-S would block the screen; here it is a key like others.
TEST(FlowControl, IsOffWhileTheScreenIsUp) {
  PtyTerminal terminal;
  ASSERT_TRUE(startGame(terminal, 1)) << terminal.screen();
  terminal.send("\x13");  // Ctrl-S
  ASSERT_TRUE(terminal.waitFor([&] { return pointsShown(terminal) == 29; })) << terminal.screen();
}

}  // namespace
