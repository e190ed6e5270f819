// The built-in words and the draw of a round's word.
#include "words/word_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "virtual_console.h"

class WordList : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    loadWordList();
  }
};

TEST_F(WordList, HoldsTheGroupsByLengthEachInAlphabeticalOrder) {
  struct Group {
    int first, last;
    std::size_t length;
  };
  const Group groups[] = {{1, 183, 9}, {184, 335, 10}, {336, 415, 11}, {416, 775, 12}};
  EXPECT_EQ(game.wordList[0], "");
  std::set<std::string> distinct;
  for (const Group& g : groups) {
    for (int i = g.first; i <= g.last; ++i) {
      const std::string& word = game.wordList[static_cast<std::size_t>(i)];
      ASSERT_EQ(word.size(), g.length) << i << " " << word;
      for (char c : word) ASSERT_TRUE(c >= 'A' && c <= 'Z' && c != 'Q') << i << " " << word;
      if (i > g.first) {
        ASSERT_LT(game.wordList[static_cast<std::size_t>(i - 1)], word) << i;
      }
      distinct.insert(word);
    }
  }
  EXPECT_EQ(distinct.size(), 775u);
}

TEST_F(WordList, NamedEntriesStandInTheirPlaces) {
  const std::map<int, std::string> named = {
      {1, "AANGENAAM"},      {15, "BAROMETER"},     {17, "BEHAAGLYK"},
      {183, "ZWEMBROEK"},    {184, "AANSPREKEN"},   {336, "ACHTDUIZEND"},
      {416, "AANKONDIGING"}, {753, "WAARSCHYNLYK"}, {775, "ZWANGERSCHAP"}};
  for (const auto& [index, word] : named)
    EXPECT_EQ(game.wordList[static_cast<std::size_t>(index)], word);
}

// The generator's seed is fixed, so the counts are the same on every run.
TEST_F(WordList, DrawReachesEveryEntryUniformly) {
  std::map<std::string, int> indexOf;
  for (int i = 1; i <= 775; ++i) indexOf[game.wordList[static_cast<std::size_t>(i)]] = i;
  constexpr int perEntry = 100;
  std::vector<int> counts(776, 0);
  for (int draw = 0; draw < 775 * perEntry; ++draw) {
    drawWord();
    auto found = indexOf.find(game.currentWord);
    ASSERT_NE(found, indexOf.end()) << "drew \"" << game.currentWord << "\"";
    ++counts[static_cast<std::size_t>(found->second)];
  }
  double chiSquare = 0;
  for (int i = 1; i <= 775; ++i) {
    ASSERT_GT(counts[static_cast<std::size_t>(i)], 0) << "entry " << i << " never drawn";
    const double d = counts[static_cast<std::size_t>(i)] - perEntry;
    chiSquare += d * d / perEntry;
  }
  // 774 degrees of freedom: mean 774, standard deviation about 39.
  EXPECT_LT(chiSquare, 774 + 8 * std::sqrt(2.0 * 774)) << chiSquare;
}
