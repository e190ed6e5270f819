// The phase the hub is handed: a key sent at the first moment the phase allows it is the key the
// game takes, and the phase allows nothing while the game would drop or misread it.
#include "shell/phone_phase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "art/block_font.h"
#include "console/keys.h"
#include "game/game_driver.h"
#include "game/player_count.h"
#include "game/scoreboard.h"
#include "party/phone_keys.h"
#include "virtual_console.h"

namespace {

using Screen = phones::Phase::Screen;

class PhonePhaseTest : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    game.wordCount = 775;
    game.roundsPerGame = 2;
    game.wordList.fill("AARDAPPEL");
    initBlockFont();
    game.playerCount = 2;
  }

  // A phone's key: sent at the first look at which the phase allows it.
  void phoneKeyWhen(std::function<bool(const phones::Phase&)> allowed, std::string key) {
    backend->keyWhen([allowed] { return allowed(phonePhase()); }, std::move(key));
  }
  void phoneTypeWhen(const std::function<bool(const phones::Phase&)>& allowed,
                     std::string_view text) {
    for (char c : text) phoneKeyWhen(allowed, std::string(1, c));
  }
};

}  // namespace

// The phones show the host choosing how many play, and the menu again once the choice is made.
TEST_F(PhonePhaseTest, ThePlayerCountChoiceIsItsOwnScreen) {
  game.playerCount = 0;
  // A tick later: keys that arrive as the choice is drawn are thrown away, as typed ahead.
  backend->keyWhen([] { return phonePhase().screen == Screen::playerCount; }, "3", 1);
  ASSERT_TRUE(run(selectPlayerCount));
  EXPECT_EQ(game.playerCount, 3);
  console.clearScreen();
  EXPECT_EQ(phonePhase().screen, Screen::menu);
}

TEST_F(PhonePhaseTest, KeysSentTheMomentThePhaseAllowsThemPlayTheGame) {
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.points == 25; }, "2");
  phoneTypeWhen([](auto& p) { return p.answering == 2; }, "AARDAPPEL\r");
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.round == 2 && p.points == 28; }, "1");
  phoneTypeWhen([](auto& p) { return p.answering == 1; }, "AARDAPPLE\r");
  phones::Phase result;
  backend->keyWhen(
      [&] {
        result = phonePhase();
        return result.screen == Screen::result;
      },
      enterKey, 5);
  ASSERT_TRUE(run(playGame));
  EXPECT_EQ(game.totalScore[1], 0);
  EXPECT_EQ(game.totalScore[2], 25 + 28);
  EXPECT_EQ(result.scores, (std::array<int, 3>{0, 53, 0}));
}

// A game abandoned in the middle of a round leaves its points at stake behind; the next game's
// prompt stands before its first step, while keys are still thrown away.
TEST_F(PhonePhaseTest, TheBuzzOpensOnlyWhereTheRoundTakesTheBuzz) {
  backend->keyWhen([] { return phonePhase().buzzOpen && game.roundPoints == 17; }, escapeKey);
  backend->keyWhen([] { return snapshotCells[0] != 0; }, "J", 5);
  ASSERT_TRUE(run(playGame));
  ASSERT_EQ(game.gameAborted, 1);
  game.gameAborted = 0;
  phoneKeyWhen([](auto& p) { return p.buzzOpen; }, "1");
  phoneTypeWhen([](auto& p) { return p.answering == 1; }, "AARDAPPEL\r");
  ASSERT_FALSE(run(playGame));
  EXPECT_EQ(game.totalScore[1], 30 + 0);
}

TEST_F(PhonePhaseTest, NothingIsAllowedUnderTheAbortDialogNorOutsideTheField) {
  struct Look {
    phones::Phase phase;
    bool cursor, dialog;
  };
  std::vector<Look> looks;
  auto dialogUp = [this] { return text(13, 30, 14) == "Spel afbreken?"; };
  backend->onPresent([&] { looks.push_back({phonePhase(), console.cursorVisible(), dialogUp()}); });
  backend->keyWhen([] { return game.roundPoints == 29; }, escapeKey);
  backend->keyWhen(dialogUp, "N", 5);
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.points == 27; }, "2");
  phoneTypeWhen([](auto& p) { return p.answering == 2; }, "AAR");
  backend->keyWhen([] { return phonePhase().answering == 2; }, escapeKey);
  backend->keyWhen(dialogUp, "N", 5);
  phoneTypeWhen([](auto& p) { return p.answering == 2; }, "X\r");
  game.roundsPerGame = 1;
  ASSERT_FALSE(run(playGame));
  EXPECT_EQ(game.totalScore[1], 27);  // "AARX" is wrong: the points go to the other player

  int dialogLooks = 0, fieldLooks = 0;
  bool wrongShown = false;
  for (const Look& look : looks) {
    if (look.dialog) {
      ++dialogLooks;
      EXPECT_FALSE(look.phase.buzzOpen);
      EXPECT_EQ(look.phase.answering, 0);
    }
    if (look.phase.answering != 0) {
      ++fieldLooks;
      EXPECT_TRUE(look.cursor);
      EXPECT_EQ(look.phase.screen, Screen::answer);
    }
    if (look.phase.buzzOpen) {
      EXPECT_FALSE(look.cursor);
    }
    wrongShown =
        wrongShown || (look.phase.screen == Screen::verdict && look.phase.verdict == "FOUT");
  }
  EXPECT_GT(dialogLooks, 0);
  EXPECT_GT(fieldLooks, 0);
  EXPECT_TRUE(wrongShown);
}

TEST_F(PhonePhaseTest, TheFieldIsThatOnTheScreen) {
  phones::Phase typed;
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.points == 30; }, "1");
  phoneTypeWhen([](auto& p) { return p.answering == 1; }, "AARD");
  backend->keyWhen(
      [&] {
        typed = phonePhase();
        return typed.field == "AARD";
      },
      escapeKey, 91);  // five seconds after the last letter
  backend->keyWhen([this] { return text(13, 30, 4) == "Spel"; }, "J", 5);
  ASSERT_TRUE(run(playGame));
  EXPECT_EQ(typed.field, "AARD");
  EXPECT_EQ(typed.answering, 1);
  EXPECT_EQ(phonePhase().screen, Screen::menu);  // the game is over
}

// What the phones hear of a round's end, look by look as the hub is told: the verdict only from
// the moment its first letter stands, the word only once the reveal has written it.
class VerdictLooks : public PhonePhaseTest {
 protected:
  struct Look {
    phones::Phase phase;
    char verdictLetter;  // at row 23, column 26
    bool wordWhole;      // the last letter's glyph stands where the reveal writes it
  };
  // The hub's part in PhoneKeys: it hears the phase before every look for keys.
  struct Listener {
    VerdictLooks& test;
    void publish(const phones::Phase& phase) {
      test.looks.push_back({phase, static_cast<char>(test.charAt(23, 26)),
                            test.text(7, 14 + 8 * 6, 4) == utf8(glyphRow('L' - 64, 1))});
    }
    void takeKeys(std::vector<std::string>&) {}
    bool keepKeyboardBuzz(const std::string&, phones::Clock::time_point) { return false; }
    std::optional<phones::Clock::time_point> buzzDeadline() const { return std::nullopt; }
  };
  std::vector<Look> looks;
  Listener listener{*this};
  std::unique_ptr<PhoneKeys<Listener>> keys;

  void SetUp() override {
    PhonePhaseTest::SetUp();
    keys = std::make_unique<PhoneKeys<Listener>>(*backend, listener);
    console.attach(*keys);
  }

  // The verdicts the phones were told in round `round`, each once, in order.
  std::vector<std::string> verdictsOf(int round) const {
    std::vector<std::string> seen;
    for (const Look& look : looks)
      if (look.phase.round == round && !look.phase.verdict.empty() &&
          (seen.empty() || seen.back() != look.phase.verdict))
        seen.push_back(look.phase.verdict);
    return seen;
  }
};

TEST_F(VerdictLooks, TheVerdictComesWithItsFirstLetterAndNeverAWrongOne) {
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.points == 25; }, "2");
  phoneTypeWhen([](auto& p) { return p.answering == 2; }, "AARDAPPEL\r");
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.round == 2 && p.points == 28; }, "1");
  phoneTypeWhen([](auto& p) { return p.answering == 1; }, "AARDAPPLE\r");
  ASSERT_FALSE(run(playGame));  // the result screen waits for a key

  EXPECT_EQ(verdictsOf(1), std::vector<std::string>{"GOED"});
  EXPECT_EQ(verdictsOf(2), std::vector<std::string>{"FOUT"});
  bool firstLetterSeen[3] = {};
  for (const Look& look : looks) {
    const phones::Phase& p = look.phase;
    if (p.screen != Screen::verdict) continue;
    const char letter = p.round == 1 ? 'G' : 'F';
    EXPECT_EQ(p.verdict.empty(), look.verdictLetter != letter) << p.round;
    if (!p.word.empty()) {
      EXPECT_TRUE(look.wordWhole) << p.round;
    }
    if (!p.verdict.empty()) {
      EXPECT_EQ(p.word, "AARDAPPEL");  // the reveal came first
    }
    EXPECT_EQ(p.answered, p.round == 1 ? 2 : 1);
    firstLetterSeen[p.round] = firstLetterSeen[p.round] || !p.verdict.empty();
  }
  EXPECT_TRUE(firstLetterSeen[1] && firstLetterSeen[2]);
}

TEST_F(VerdictLooks, ATimeUpIsSaidAsTheScreenSaysItAndIsNoWrongAnswer) {
  game.roundsPerGame = 1;
  phoneKeyWhen([](auto& p) { return p.buzzOpen && p.points == 30; }, "1");
  phoneTypeWhen([](auto& p) { return p.answering == 1; }, "AAR");
  ASSERT_FALSE(run(playGame));
  EXPECT_EQ(verdictsOf(1), std::vector<std::string>{"UW TIJD IS OM"});
  bool wordSeen = false;
  for (const Look& look : looks)
    if (look.phase.verdict == "UW TIJD IS OM") {
      EXPECT_EQ(look.phase.answered, 1);
      wordSeen = wordSeen || look.phase.word == "AARDAPPEL";
    }
  EXPECT_TRUE(wordSeen);
}

TEST_F(VerdictLooks, NobodyPressedIsNobodysVerdict) {
  game.roundsPerGame = 1;
  ASSERT_FALSE(run(playGame));
  EXPECT_EQ(verdictsOf(1), std::vector<std::string>{"HET WOORD IS NIET GERADEN"});
  for (const Look& look : looks)
    if (!look.phase.verdict.empty()) {
      EXPECT_EQ(look.phase.answered, 0);
      EXPECT_EQ(look.phase.word, "AARDAPPEL");  // the last arrangement is the word itself
    }
}

// The phones list the players as the result screen does, equal totals included.
TEST_F(PhonePhaseTest, TheRankingIsTheResultScreens) {
  struct Case {
    std::array<short, 3> totals;
    std::array<int, 3> listed;
  };
  for (const Case& c : {Case{{5, 5, 7}, {3, 2, 1}}, Case{{3, 5, 5}, {2, 3, 1}},
                        Case{{7, 5, 7}, {1, 3, 2}}, Case{{4, 4, 4}, {1, 2, 3}}}) {
    useDisplay(true);
    initBlockFont();
    game.playerCount = 3;
    game.roundsPerGame = 10;
    game.roundNumber = 11;
    roundAward.assign(4, 0);
    std::copy(c.totals.begin(), c.totals.end(), game.totalScore.begin() + 1);
    phones::Phase before = phonePhase();
    phones::Phase shown;
    backend->keyWhen(
        [&] {
          shown = phonePhase();
          return text(21, 32, 5) == "Druk ";
        },
        "x", 2);
    ASSERT_TRUE(run(showResult));
    EXPECT_EQ(before.ranking, (std::array<int, 3>{}));  // not before the screen lists them
    EXPECT_EQ(shown.screen, Screen::result);
    EXPECT_EQ(shown.ranking, c.listed) << c.totals[0] << c.totals[1] << c.totals[2];
  }
}
