// The players' own words in a whole game, and a longer answer time, on the virtual console.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "art/block_font.h"
#include "game/game_driver.h"
#include "game/word_entry.h"
#include "shell/instructions.h"
#include "shell/start_up.h"
#include "virtual_console.h"
#include "words/word_list.h"

namespace {

std::string sorted(std::string letters) {
  std::sort(letters.begin(), letters.end());
  return letters;
}

}  // namespace

TEST_F(VirtualConsoleTest, AGameOnAThreeWordListDrawsOnlyThoseAndScramblesThemAsAnyWord) {
  const std::set<std::string> own = {"KOMKOMMER", "PANNEKOEK", "YSBEERTJE"};
  useDisplay(true, 2);
  ownWords = {"KOMKOMMER", "PANNEKOEK", "YSBEERTJE"};
  initGlobals();
  loadWordList();
  initBlockFont();
  EXPECT_EQ(game.wordCount, 3);
  game.playerCount = 1;
  // Each round's word and arrangements, as the reveal starts.
  std::map<int, std::string> words;
  backend->onPresent([&] {
    if (game.roundPoints != 30 || words.contains(game.roundNumber)) return;
    const std::string& word = game.currentWord;
    words[game.roundNumber] = word;
    EXPECT_EQ(game.arrangements[0], word);
    EXPECT_NE(game.arrangements[30], word);
    for (int k = 0; k <= 30; ++k)
      EXPECT_EQ(sorted(game.arrangements[static_cast<std::size_t>(k)]), sorted(word)) << k;
    EXPECT_EQ(game.sortedLetters, sorted(word));
  });
  EXPECT_FALSE(run(playGame));  // nobody buzzes; the result screen waits for a key
  EXPECT_EQ(text(12, 37, 7), "UITSLAG");
  ASSERT_EQ(words.size(), 10u);
  std::set<std::string> drawn;
  for (const auto& [round, word] : words) {
    EXPECT_TRUE(own.contains(word)) << "round " << round << " drew " << word;
    drawn.insert(word);
  }
  EXPECT_EQ(drawn, own);  // with this seed each of the three comes up
  EXPECT_TRUE(errors.empty());
}

TEST_F(VirtualConsoleTest, TheAnswerTimeIsTheChosenSecondsInTicks) {
  const std::map<short, double> ticksOf = {{10, 182}, {25, 455}, {60, 1092}, {120, 2185}};
  for (const auto& [seconds, ticks] : ticksOf) {
    useDisplay(true);
    answerSeconds = seconds;
    game.currentWord = "AARDAPPEL";
    backend->stopAtTick(5000);
    ASSERT_TRUE(run([] { enterAnswer(1); }));
    EXPECT_EQ(game.timeUp, 1);
    double melody = -1;
    for (const auto& tone : backend->tones())
      if (tone.hz == 300 && melody < 0) melody = tone.startTick;
    EXPECT_NEAR(melody, ticks, 1e-3) << seconds << " s";
    EXPECT_NEAR(backend->tick(), ticks + 18, 0.01) << "the notice's second follows";
  }
}

TEST_F(VirtualConsoleTest, TheInstructionsSayTheChosenAnswerTime) {
  struct Case {
    short seconds;
    std::string page2, page3;
  } cases[] = {
      {25, "eerst drukt op zijn toets heeft 25 seconden de tijd",
       "Vervolgens heeft hij 25 seconden de tijd om het woord"},
      {60, "eerst drukt op zijn toets heeft 60 seconden de tijd",
       "Vervolgens heeft hij 60 seconden de tijd om het woord"},
      {120, "eerst drukt op zijn toets heeft 120 seconden de tijd",
       "Vervolgens heeft hij 120 seconden de tijd om het woord"},
  };
  for (const auto& c : cases) {
    answerSeconds = c.seconds;
    console.clearScreen();
    drawInstructionPage(2);
    EXPECT_EQ(text(13, 19, 57), c.page2 + std::string(57 - c.page2.size(), ' '));
    EXPECT_EQ(text(12, 19, 49), "Iedere speler speelt mee met ieder woord, wie het");
    console.clearScreen();
    drawInstructionPage(3);
    EXPECT_EQ(text(13, 19, 57), c.page3 + std::string(57 - c.page3.size(), ' '));
  }
}
