// Whole rounds and games on the virtual console, scripted by what the game shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "art/block_font.h"
#include "game/game_driver.h"
#include "game/scoreboard.h"
#include "game/verdicts.h"
#include "virtual_console.h"

namespace {

const std::string word = "AARDAPPEL";
const std::string escape = "\x1b";

using Condition = std::function<bool()>;

Condition atStake(int round, int points) {
  return [=] { return game.roundNumber == round && game.roundPoints == points; };
}
Condition fieldOpen() {
  return [] { return console.cursorVisible(); };
}
Condition dialogOpen() {
  return [] { return console.readChar(13, 30) == 'S' && console.readChar(13, 34) == ' '; };
}

}  // namespace

class GameScenario : public VirtualConsoleTest {
 protected:
  void start(int players) {
    game.wordCount = 775;
    game.roundsPerGame = 10;
    game.wordList.fill(word);
    game.wordList[0].clear();
    initBlockFont();
    game.playerCount = static_cast<short>(players);
  }

  // Plays until the game returns (true) or waits for keys that will not come (false).
  bool play() { return run(playGame); }

  void buzzAndAnswer(int round, int points, const std::string& buzzKey, const std::string& answer) {
    backend->keyWhen(atStake(round, points), buzzKey);
    backend->typeWhen(fieldOpen(), answer + "\r");
  }

  std::array<int, 4> totals() const {
    return {0, game.totalScore[1], game.totalScore[2], game.totalScore[3]};
  }

  int tonesOf(double hz) const {
    int n = 0;
    for (const auto& t : backend->tones()) n += t.hz == hz;
    return n;
  }

  bool resultShown() const { return text(12, 37, 7) == "UITSLAG"; }
};

TEST_F(GameScenario, ARightAnswerEarnsThePointsAtStakeFromThirtyToOne) {
  for (int points : {30, 1}) {
    useDisplay(true);
    start(1);
    buzzAndAnswer(1, points, "1", "aardappel");
    EXPECT_FALSE(play());  // the result screen waits for a key
    EXPECT_TRUE(resultShown());
    EXPECT_EQ(totals()[1], points);
    EXPECT_EQ(text(15, 31, 20), "Speler 1 ...........") << points;
    EXPECT_EQ(text(15, 51, 4), points == 30 ? "  30" : "   1");
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(GameScenario, AWrongAnswerGivesThePointsToTheOthers) {
  struct Case {
    int players;
    std::array<int, 4> totals;
  };
  for (const Case c : {Case{3, {0, 17, 0, 17}}, Case{2, {0, 17, 0, 0}}, Case{1, {0, 0, 0, 0}}}) {
    useDisplay(true);
    start(c.players);
    std::string key = c.players >= 2 ? "2" : "1";
    buzzAndAnswer(1, 17, key, "AARDAPPLE");
    backend->stopAtTick(2000);  // into round 2
    EXPECT_FALSE(play());
    EXPECT_EQ(game.roundNumber, 2);
    EXPECT_EQ(totals(), c.totals) << c.players << " players";
  }
}

TEST_F(GameScenario, WrongVerdictShowsTheWordAndFout) {
  start(2);
  buzzAndAnswer(1, 20, "\r", "X");
  backend->stopAtTick(1000);  // into round 2, before its falling sweep
  bool sawVerdict = false;
  backend->keyWhen(
      [&] {
        if (console.readChar(23, 32) != 'T') return false;
        sawVerdict = text(23, 26, 7) == "F O U T" && text(7, 14, 4) == "█▀▀█";
        return true;
      },
      "x");
  play();
  EXPECT_TRUE(sawVerdict);
  EXPECT_EQ(totals()[1], 20);
  EXPECT_EQ(tonesOf(350), 4);
}

TEST_F(GameScenario, NobodyBuzzes) {
  start(3);
  backend->stopAtTick(1300);  // after the last arrangement, before the round ends
  play();
  EXPECT_EQ(text(20, 17, 25), "HET WOORD IS NIET GERADEN");
  EXPECT_EQ(game.answeringPlayer, 0);
  EXPECT_EQ(game.roundPoints, -1);
  EXPECT_EQ(totals(), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(tonesOf(600), 0);         // the word is not revealed a second time
  EXPECT_EQ(text(7, 14, 4), "█▀▀█");  // the last arrangement is the word itself

  // Each step lasts 40 ticks; the word stands there a little over a minute after the first.
  std::vector<double> steps;
  for (const auto& t : backend->tones())
    if (t.hz == 500 && t.ticks == 0.3) steps.push_back(t.startTick);
  ASSERT_EQ(steps.size(), 31u);
  for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 40, 0.01);
  double seconds = (steps.back() - steps.front()) / ticksPerSecond;
  EXPECT_GT(seconds, 60);
  EXPECT_LT(seconds, 70);
}

TEST_F(GameScenario, TimeUpGivesThePointsToTheOthersWithoutFout) {
  start(3);
  backend->keyWhen(atStake(1, 25), "3");
  backend->stopAtTick(5 * 40 + 455 + 120);
  play();
  EXPECT_EQ(totals(), (std::array<int, 4>{0, 25, 25, 0}));
  EXPECT_EQ(text(23, 20, 25), "   UW TIJD IS OM         ");
  EXPECT_EQ(tonesOf(350), 0);
}

TEST_F(GameScenario, AnAbortFromEachPlaceEndsTheGameWithoutVerdictOrResult) {
  struct Case {
    const char* place;
    std::function<void(VirtualBackend&)> script;
  };
  const Case cases[] = {
      {"prompt", [](VirtualBackend& b) { b.keyAt(0, escape); }},
      {"poll", [](VirtualBackend& b) { b.keyWhen(atStake(1, 28), escape); }},
      {"field",
       [](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "AAR\x1b");
       }},
      {"after the answer",
       [](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "AARDAPPEL\r\x1b");
       }},
      {"reveal",
       [&](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "AARDAPPEL\r");
         b.keyWhen([&b] { return b.tones().back().hz == 600; }, escape);  // a letter revealed
       }},
      {"right verdict",
       [](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "AARDAPPEL\r");
         b.keyWhen([] { return console.readChar(23, 26) == 'G'; }, escape);
       }},
      {"wrong verdict",
       [](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "X\r");
         b.keyWhen([] { return console.readChar(23, 26) == 'F'; }, escape);
       }},
      {"pause",
       [](VirtualBackend& b) {
         b.keyWhen(atStake(1, 28), "1");
         b.typeWhen(fieldOpen(), "AARDAPPEL\r");
         b.keyWhen([] { return game.totalScore[1] > 0; }, escape);
       }},
  };
  for (const auto& c : cases) {
    for (const char* answer : {"J", "N"}) {
      useDisplay(true);
      start(1);
      c.script(*backend);
      backend->keyWhen(dialogOpen(), answer, 1);
      bool returned = play();
      if (answer[0] == 'J') {
        EXPECT_TRUE(returned) << c.place;
        EXPECT_EQ(game.gameAborted, 1) << c.place;
        EXPECT_EQ(game.roundNumber, 1) << c.place;
        EXPECT_FALSE(resultShown()) << c.place;
        if (std::string(c.place) != "pause") {
          EXPECT_EQ(totals()[1], 0) << c.place;
        }
        EXPECT_TRUE(roundAward.empty());
      } else {
        EXPECT_FALSE(returned) << c.place;  // played on to the result screen
        EXPECT_EQ(game.gameAborted, 0) << c.place;
        EXPECT_TRUE(resultShown()) << c.place;
        bool right = std::string(c.place) != "wrong verdict" && std::string(c.place) != "poll" &&
                     std::string(c.place) != "prompt" && std::string(c.place) != "field";
        EXPECT_EQ(totals()[1], right ? 28 : 0) << c.place;
      }
    }
  }
}

TEST_F(GameScenario, AfterAFullGameEveryTotalIsTheSumOfItsAwards) {
  start(3);
  std::array<int, 4> expected{};
  for (int round = 1; round <= 10; ++round) {
    int player = (round - 1) % 3 + 1;
    int points = 30 - round;
    bool right = round % 2 == 1;
    buzzAndAnswer(round, points, std::to_string(player), right ? word : "NEE");
    for (int p = 1; p <= 3; ++p)
      if (right ? p == player : p != player) expected[static_cast<std::size_t>(p)] += points;
  }
  EXPECT_FALSE(play());
  EXPECT_TRUE(resultShown());
  EXPECT_EQ(totals(), expected);
  EXPECT_EQ(game.roundNumber, 11);
  EXPECT_TRUE(errors.empty());
}

TEST_F(GameScenario, ResultOrders) {
  struct Case {
    std::array<short, 5> totals;
    int players;
    const char* order;
  };
  const Case cases[] = {
      {{0, 5, 5, 7}, 3, "321"}, {{0, 3, 5, 5}, 3, "231"}, {{0, 7, 5, 7}, 3, "132"},
      {{0, 4, 4, 4}, 3, "123"}, {{0, 9, 9, 0}, 2, "12"},  {{0, 0, 0, 0}, 1, "1"},
  };
  for (const auto& c : cases) {
    useDisplay(true);
    start(c.players);
    game.totalScore = c.totals;
    backend->keyAt(0, "x");  // typed before the screen: does not close it
    EXPECT_FALSE(run(showResult));
    std::string order;
    for (int i = 1; i <= c.players; ++i) {
      EXPECT_EQ(text(14 + i, 26, 3), " " + std::to_string(i) + ".");
      order += static_cast<char>(charAt(14 + i, 38));
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(text(21, 32, 17), "Druk op een toets");
  }
  EXPECT_EQ(text(15, 51, 4), "   0");
}

TEST_F(GameScenario, ScoreBoxAndRoundNumber) {
  start(1);
  game.roundNumber = 10;
  game.totalScore[1] = 0;
  showRoundNumber();
  EXPECT_EQ(text(2, 35, 14), "Woord : 10    ");
  EXPECT_EQ(attributeAt(2, 43), attribute(15, 5));
  EXPECT_EQ(text(19, 61, 16), "Speler 1 ....  0");
  EXPECT_EQ(text(18, 61, 6), "      ");
  game.playerCount = 3;
  game.totalScore = {0, 300, 12, 5};
  showScores();
  EXPECT_EQ(text(18, 61, 16), "Speler 1 ....300");
  EXPECT_EQ(text(20, 61, 16), "Speler 3 ....  5");
}
