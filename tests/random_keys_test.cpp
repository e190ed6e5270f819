// A flood of random keys of every kind, in bursts and at random ticks, through the whole program:
// nothing may crash or hang, and the state must stay sound after every step.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "game/game_driver.h"
#include "shell/start_up.h"
#include "virtual_console.h"

namespace {

const std::string extendedScans = "HPKMGOIQRS;<=>?@ABCD";  // arrows, Home..Delete, F1-F10

std::string randomKey(std::mt19937& g, bool withEscape) {
  auto pick = [&](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  switch (pick(withEscape ? 12 : 11)) {
    case 0:
      return std::string(1, static_cast<char>('a' + pick(26)));
    case 1:
      return std::string(1, static_cast<char>('A' + pick(26)));
    case 2:
      return std::string(1, static_cast<char>('0' + pick(10)));
    case 3:
      return std::string(1, " \r\t"[pick(3)]);
    case 4:
      return std::string(1, "JNjn"[pick(4)]);
    case 5:
      return "\b";
    case 6:
      return {'\0', extendedScans[static_cast<std::size_t>(pick(20))]};
    case 7:
      return {'\0', static_cast<char>(pick(256))};
    case 8:
      return std::string(1, static_cast<char>(1 + pick(31)));
    case 9:
      return std::string(1, static_cast<char>(128 + pick(128)));
    case 10:
      return std::string(1, "123"[pick(3)]);
    default:
      return "\x1b";
  }
}

// Bursts of keys in one tick, keys a few ticks apart, and long pauses in which rounds run out.
double nextGap(std::mt19937& g) {
  unsigned r = g() % 100;
  if (r < 40) return 0;
  if (r < 90) return (g() % 300) / 100.0;
  return g() % 1500;
}

// A million in every test run; ten million under `make soak`.
long keysToSend() {
  return std::getenv("LH_SOAK") ? 10'000'000 : 1'000'000;
}

}  // namespace

class RandomKeys : public VirtualConsoleTest {
 protected:
  // The state that every step must leave.
  void checkState() {
    ASSERT_GE(console.cursorRow(), 1);
    ASSERT_LE(console.cursorRow(), 25);
    ASSERT_GE(console.cursorColumn(), 1);
    ASSERT_LE(console.cursorColumn(), 80);
    ASSERT_GE(game.playerCount, 0);
    ASSERT_LE(game.playerCount, 3);
    ASSERT_GE(game.roundPoints, -1);
    ASSERT_LE(game.roundPoints, 30);
    ASSERT_GE(game.answeringPlayer, 0);
    ASSERT_LE(game.answeringPlayer, 3);  // the last game's value until the first poll
    for (short flag : {game.answerCorrect, game.timeUp, game.gameAborted, shell.quitRequested})
      ASSERT_TRUE(flag == 0 || flag == 1);
    ASSERT_TRUE(errors.empty()) << "error " << errors[0].code << " at line " << errors[0].place;
    checkTotals();
    if (++presents % 64 == 0) checkCells();
  }

  // Inside a game every total is the sum of the round awards that reached it.
  void checkTotals() {
    bool inGame = !roundAward.empty();
    if (inGame && !wasInGame) {
      awardSum = lastTotal = {};
      ++gamesStarted;
    }
    if (inGame && !resultSeen && console.readChar(12, 37) == 'U' &&
        console.readChar(21, 32) == 'D') {
      ++gamesFinished;  // the result screen: "UITSLAG" and "Druk op een toets"
    }
    resultSeen = inGame && console.readChar(12, 37) == 'U' && console.readChar(21, 32) == 'D';
    wasInGame = inGame;
    if (!inGame) return;
    for (std::size_t p = 1; p <= static_cast<std::size_t>(game.playerCount); ++p) {
      short total = game.totalScore[p];
      ASSERT_GE(total, 0);
      ASSERT_LE(total, 300);
      if (total != lastTotal[p]) {
        ASSERT_EQ(roundAward[p], game.roundPoints) << "player " << p;
        awardSum[p] = static_cast<short>(awardSum[p] + roundAward[p]);
      }
      ASSERT_EQ(total, awardSum[p]) << "player " << p;
      lastTotal[p] = total;
    }
  }

  // The game draws glyphs of the code page's upper half and printable ASCII, never control codes.
  void checkCells() {
    for (auto cell : console.cells()) ASSERT_GE(cell & 0xFF, 32) << "control code on screen";
  }

  std::array<short, 4> lastTotal{}, awardSum{};
  bool wasInGame = false;
  bool resultSeen = false;
  long gamesStarted = 0, gamesFinished = 0;
  long presents = 0;
};

TEST_F(RandomKeys, AMillionKeysThroughWholeGames) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 g(seed);
    long sent = 0;
    const long perSeed = keysToSend() / 3;
    while (sent < perSeed) {
      useDisplay(seed % 2 == 1, seed);
      backend->keepRecords(false);
      wasInGame = false;
      double tick = 1;
      bool withEscape = true;
      for (int i = 0; i < 20000; ++i) {
        if (i % 2000 == 0) withEscape = g() % 3 == 0;  // stretches where games can finish
        tick += nextGap(g);
        backend->keyAt(tick, randomKey(g, withEscape));
      }
      backend->stopAtTick(tick + 20000);
      backend->onPresent([this] { checkState(); });
      try {
        startUp();
      } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 0) << "seed " << seed;
      } catch (const ScriptEnd&) {
      }
      backend->onPresent(nullptr);
      sent += 20000 - static_cast<long>(backend->keysLeft());
      ASSERT_FALSE(HasFatalFailure()) << "seed " << seed << ", keys taken " << sent;
      checkCells();
    }
  }
  std::printf("random keys: %ld games started, %ld played to the result\n", gamesStarted,
              gamesFinished);
  EXPECT_GT(gamesFinished, 0);  // whole games, not only their starts
}
