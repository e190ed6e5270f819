// One answer from the buzz to the judgement, through the real entry, field, timer and dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/word_entry.h"
#include "virtual_console.h"

namespace {

const std::string escape = "\x1b";

struct Key {
  double tick;
  std::string keys;  // typed one tick apart; keys of the same tick come in script order
};

}  // namespace

using EntryScenario = VirtualConsoleTest;

TEST_F(EntryScenario, FromBuzzToJudgement) {
  struct Case {
    const char* what;
    int player;
    std::vector<Key> script;
    short correctBefore;  // left from an earlier round
    short answerCorrect, timeUp, gameAborted;
    const char* field;
    double endTick;
  };
  const std::string notice = "   UW TIJD IS OM         ";
  const std::string boxInside(25, ' ');
  const Case cases[] = {
      {"right, in lower case, the buzz key discarded",
       2,
       {{0, "2"}, {1, "aardappel\r"}},
       0,
       1,
       0,
       0,
       "AARDAPPEL",
       10},
      {"wrong", 1, {{1, "AARDAPPLE\r"}}, 1, 0, 0, 0, "AARDAPPLE", 10},
      {"only the front of the word", 1, {{1, "AARDAPPE\r"}}, 1, 0, 0, 0, "AARDAPPE ", 9},
      {"Enter of another player ends it", 3, {{1, "AARD"}, {5, "\r"}}, 1, 0, 0, 0, "AARD     ", 5},
      {"time up with the whole word typed",
       3,
       {{1, "AARDAPPEL"}},
       1,
       0,
       1,
       0,
       "AARDAPPEL",
       455 + 18},
      {"aborted in the field", 1, {{1, "AAR"}, {4, escape}, {5, "J"}}, 1, 1, 0, 1, "AAR      ", 5},
      {"Escape after Enter, then N",
       2,
       {{1, "AARDAPPEL"}, {10, "\r"}, {10, escape}, {13, "N"}},
       0,
       1,
       0,
       0,
       "AARDAPPEL",
       13},
      {"Escape after Enter, then J",
       2,
       {{1, "AARDAPPEL"}, {10, "\r"}, {10, escape}, {13, "J"}},
       0,
       1,
       0,
       1,
       "AARDAPPEL",
       13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    useDisplay(true);
    backend->stopAtTick(5000);  // an entry that never ends fails instead of hanging
    game.currentWord = "AARDAPPEL";
    game.answerCorrect = c.correctBefore;
    for (const Key& k : c.script) backend->typeAt(k.tick, k.keys);

    ASSERT_TRUE(run([&] { enterAnswer(c.player); }));
    EXPECT_EQ(game.answerCorrect, c.answerCorrect);
    EXPECT_EQ(game.timeUp, c.timeUp);
    EXPECT_EQ(game.gameAborted, c.gameAborted);
    EXPECT_EQ(text(21, 28, 9), c.field);
    EXPECT_EQ(text(23, 20, 25), c.timeUp ? notice : boxInside);
    EXPECT_NEAR(backend->tick(), c.endTick, 0.01);
    EXPECT_FALSE(console.cursorVisible());

    // The answer timer is disarmed however the entry ended.
    backend->clearTones();
    console.delay(30);
    EXPECT_TRUE(backend->tones().empty());
    EXPECT_TRUE(errors.empty());
  }
}
