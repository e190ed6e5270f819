#include "game/scrambler.h"

#include <array>
#include <string>
#include <utility>

#include "art/block_font.h"
#include "art/game_screen.h"
#include "console/console.h"
#include "game/game_state.h"
#include "shell/shell_state.h"

namespace {

constexpr int stepCount = 30;
constexpr int maxDrawAttempts = 15;  // after this many draws a step takes what it gets

struct FixedStep {
  int step;
  int position;
};

// Where the tail of the word may be shuffled: the floor starts near the end and the fixed steps
// move it towards the front, so the word settles from its first letter on.
struct StepPlan {
  int startFloor;
  std::array<FixedStep, 8> fixedSteps;  // unused slots are step 0, which never comes
};

constexpr int shortestWord = 9;
constexpr std::array<StepPlan, 4> stepPlans = {{
    {6, {{{3, 6}, {8, 5}, {13, 4}, {18, 3}, {23, 2}, {28, 1}}}},
    {7, {{{2, 7}, {6, 6}, {11, 5}, {16, 4}, {20, 3}, {24, 2}, {28, 1}}}},
    {8, {{{2, 7}, {6, 6}, {11, 5}, {16, 4}, {20, 3}, {24, 2}, {28, 1}}}},
    {9, {{{4, 8}, {7, 7}, {10, 6}, {13, 5}, {16, 4}, {20, 3}, {24, 2}, {28, 1}}}},
}};

// The plan's position for step i, or 0 when the step draws its position.
int fixedPosition(const StepPlan& plan, int i) {
  for (const FixedStep& fixed : plan.fixedSteps)
    if (fixed.step == i) return fixed.position;
  return 0;
}

// The last letter of `previous` taken out and put back before `insertPosition` (1-based).
std::string moveLastLetter(const std::string& previous, int insertPosition) {
  std::size_t at = static_cast<std::size_t>(insertPosition - 1);
  return previous.substr(0, at) + previous.back() + previous.substr(at, previous.size() - 1 - at);
}

// Exchange sort on unsigned codes; equal letters stay put.
std::string sortedByCode(std::string letters) {
  for (std::size_t i = 0; i + 1 < letters.size(); ++i)
    for (std::size_t j = i + 1; j < letters.size(); ++j)
      if (static_cast<unsigned char>(letters[i]) > static_cast<unsigned char>(letters[j]))
        std::swap(letters[i], letters[j]);
  return letters;
}

}  // namespace

void prepareArrangements() {
  const std::string& word = game.currentWord;
  const int length = static_cast<int>(word.size());
  if (length < shortestWord || length >= shortestWord + static_cast<int>(stepPlans.size())) {
    // No plan fits: leave the tables alone rather than loop for ever or read past the plans.
    console.fail(illegalFunctionCall, Console::Place::current());
    return;
  }
  const StepPlan& plan = stepPlans[static_cast<std::size_t>(length - shortestWord)];

  game.arrangements[0] = word;
  int shiftFloor = plan.startFloor;
  for (int i = 1; i <= stepCount; ++i) {
    const std::string& previous = game.arrangements[static_cast<std::size_t>(i - 1)];
    std::string& candidate = game.arrangements[static_cast<std::size_t>(i)];
    int drawAttempts = 0;
    for (;;) {
      ++drawAttempts;
      int insertPosition = fixedPosition(plan, i);
      if (insertPosition != 0)
        shiftFloor = insertPosition;
      else
        insertPosition = 1 + static_cast<int>(console.random() * length);
      if (insertPosition < shiftFloor || insertPosition >= length) continue;
      candidate = moveLastLetter(previous, insertPosition);
      if ((candidate != previous && candidate != word) || drawAttempts > maxDrawAttempts) break;
    }
  }
  game.sortedLetters = sortedByCode(word);
}

void drawLetterList() {
  setDisplayColor({15, 4}, {0, 7});
  console.locate(letterBand.middleRow(), 40 - static_cast<int>(game.currentWord.size()));
  for (char letter : game.sortedLetters) console.print(std::string{letter, ' '});
}

void drawArrangement(int k) {
  if (k < 0 || k >= static_cast<int>(game.arrangements.size())) {
    console.fail(illegalFunctionCall, Console::Place::current());
    return;
  }
  const std::string& arrangement = game.arrangements[static_cast<std::size_t>(k)];
  console.setColor(14, 0);
  int column = wordColumn(static_cast<int>(game.currentWord.size()));
  for (char letter : arrangement) {
    for (int row = 1; row <= 5; ++row) {
      console.locate(wordArea.top + row - 1, column);
      console.print(glyphRow(static_cast<unsigned char>(letter) - 64, row) + "  ");
    }
    column += 6;
  }
}
