// A word list as people write it: what becomes of each line, what keeps a text from being a list,
// and the spelling check against a dictionary.
#include "words/word_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "words/own_words.h"
#include "words/spelling_check.h"

namespace {

using Words = std::vector<std::string>;

TEST(WordReader, EachLineBecomesWordsOrSaysWhyNot) {
  struct Case {
    std::string text;
    Words words;
    Words leftOut;
  } cases[] = {
      {"komkommer", {"KOMKOMMER"}, {}},
      {"Komkommer, pannekoek; KAKKERLAK\tvoorkamer",
       {"KOMKOMMER", "PANNEKOEK", "KAKKERLAK", "VOORKAMER"},
       {}},
      {"  kakkerlak   # een insect, geen woord: kat", {"KAKKERLAK"}, {}},
      {"# alleen commentaar\n\n", {}, {}},
      {"komkommer\r\npannekoek\r\n", {"KOMKOMMER", "PANNEKOEK"}, {}},
      {"\xEF\xBB\xBFkomkommer", {"KOMKOMMER"}, {}},                  // the mark of Notepad
      {"komkommer\u00a0pannekoek", {"KOMKOMMER", "PANNEKOEK"}, {}},  // a document's blank
      {"ijsbeertje, IJzerwaren, Ĳsberenjacht", {"YSBEERTJE", "YZERWAREN", "YSBERENJACHT"}, {}},
      {"éénhoorns reünisten", {"EENHOORNS", "REUNISTEN"}, {}},
      {"re\u0301actoren kom\u00adkommer", {"REACTOREN", "KOMKOMMER"}, {}},  // é as e + accent
      {"kat", {}, {"regel 1: KAT heeft 3 letters, een woord heeft er 9 tot 12"}},
      {"\n\nijs", {}, {"regel 3: YS heeft 2 letters, een woord heeft er 9 tot 12"}},
      {"onvoorspelbaarheid",
       {},
       {"regel 1: ONVOORSPELBAARHEID heeft 18 letters, een woord heeft er 9 tot 12"}},
      {"komkommers\nzoë-achtig",
       {"KOMKOMMERS"},
       {"regel 2: 'ZOË-ACHTIG' heeft een teken dat geen letter is"}},
      {"auto's-wassen", {}, {"regel 1: 'AUTO'S-WASSEN' heeft een teken dat geen letter is"}},
      {"kamertje2", {}, {"regel 1: 'KAMERTJE2' heeft een teken dat geen letter is"}},
      {"αλφάβητος", {}, {"regel 1: 'αλφάβητος' heeft een letter die het spel niet kent"}},
      {"komkommer\n\nKomKommer", {"KOMKOMMER"}, {"regel 3: KOMKOMMER staat al op regel 1"}},
      {"waarschijnlijk waarschynlyk",
       {"WAARSCHYNLYK"},
       {"regel 1: WAARSCHYNLYK staat al op regel 1"}},
  };
  for (const auto& c : cases) {
    WordReading reading = readWords(c.text);
    EXPECT_EQ(reading.words, c.words) << c.text;
    EXPECT_EQ(reading.leftOut, c.leftOut) << c.text;
    EXPECT_EQ(reading.leftOutCount, c.leftOut.size()) << c.text;
    EXPECT_EQ(reading.refusal.has_value(), c.words.empty()) << c.text;
  }
}

TEST(WordReader, RefusesWhatIsNoListAtAll) {
  const std::string oneMegabyte(maxWordListBytes - 9, ' ');
  std::string utf16;
  for (char c : std::string("komkommer")) utf16 += std::string{c, '\0'};
  struct Case {
    std::string text;
    const char* refusal;
  } cases[] = {
      {oneMegabyte + "komkommer", nullptr},  // 1 MB exactly still plays
      {oneMegabyte + "komkommers", "is groter dan 1 MB"},
      {"\xE9\xE9nhoorns", "is geen tekst in UTF-8"},  // Latin-1, as old Windows saved it
      {std::string("komkommer\0", 10), "is geen tekst in UTF-8"},
      {"komkommer\x1b", "is geen tekst in UTF-8"},
      {"\xC0\xAF komkommer", "is geen tekst in UTF-8"},      // an overlong '/'
      {"\xED\xA0\x80 komkommer", "is geen tekst in UTF-8"},  // a surrogate
      {"komkommer \xE2\x82", "is geen tekst in UTF-8"},      // cut off in a character
      {utf16, "is geen tekst in UTF-8"},
      {"", "heeft geen woord van 9 tot 12 letters"},
      {"kat, hond # dieren", "heeft geen woord van 9 tot 12 letters"},
  };
  for (const auto& c : cases) {
    WordReading reading = readWords(c.text);
    if (c.refusal) {
      EXPECT_EQ(reading.refusal, c.refusal)
          << c.text.substr(c.text.size() > 20 ? c.text.size() - 20 : 0);
    } else {
      EXPECT_FALSE(reading.refusal) << *reading.refusal;
      EXPECT_EQ(reading.words, Words{"KOMKOMMER"});
    }
  }
}

// Distinct words of nine letters, AAAAAAAAA, BAAAAAAAA, ..., without the I and J that fold.
std::string nthWord(int n) {
  const std::string letters = "ABCDEFGHKLMNOPQRSTUVWXYZ";
  std::string word(9, 'A');
  for (std::size_t i = 0; n > 0; ++i, n /= 24) word[i] = letters[static_cast<std::size_t>(n % 24)];
  return word;
}

TEST(WordReader, KeepsAsManyWordsAsTheTableHoldsAndCountsWhatItDoesNotList) {
  std::string text;
  for (int n = 0; n < 780; ++n) text += nthWord(n) + "\n";
  for (int n = 0; n < 150; ++n) text += "kat\n";
  WordReading reading = readWords(text);
  ASSERT_EQ(reading.words.size(), maxOwnWords);
  EXPECT_EQ(reading.words.back(), nthWord(774));
  EXPECT_EQ(reading.wordLines.back(), 775);
  EXPECT_EQ(reading.leftOut[0],
            "regel 776: " + nthWord(775) +
                " past er niet meer bij: een lijst heeft hoogstens 775 woorden");
  EXPECT_EQ(reading.leftOutCount, 155u);
  EXPECT_EQ(reading.leftOut.size(), maxLeftOutLines);
  Words notes = readingNotes(reading);
  EXPECT_EQ(notes.size(), maxLeftOutLines + 1);
  EXPECT_EQ(notes.back(), "en nog 55 woorden niet");
}

TEST(WordReader, WarnsWhenWordsMustComeAgainInAGame) {
  std::string nine, ten;
  for (int n = 0; n < 9; ++n) nine += nthWord(n) + " ";
  ten = nine + nthWord(9);
  EXPECT_EQ(readingNotes(readWords(nine)),
            Words{"let op: maar 9 woorden, dus in een spel van 10 ronden komen woorden terug"});
  EXPECT_EQ(readingNotes(readWords(ten)), Words{});
  EXPECT_EQ(readingNotes(readWords("komkommer")),
            Words{"let op: maar 1 woord, dus in een spel van 10 ronden komen woorden terug"});
}

// Random texts of the pieces lists are made of: whatever comes in, what plays is a list of the
// game's words each once, on the lines they came from, and reading those words again gives them.
TEST(WordReader, AnyTextGivesOnlyPlayableWordsEachOnce) {
  const Words pieces = {"komkommer",    "PANNEKOEK", "ij",  "IJ",   "é",    "ë",   "Ĳ", "ß",
                        "\u0301",       "\u00ad",    "a",   "z",    "q",    " ",   ",", ";",
                        "\n",           "\r\n",      "#",   "-",    "'",    "9",   "α", "\u00a0",
                        "\xEF\xBB\xBF", "\t",        "zoë", "\xff", "\xC3", "\x01"};
  std::mt19937 g(2727);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (int n = static_cast<int>(g() % 80); n > 0; --n) text += pieces[g() % pieces.size()];
    WordReading reading = readWords(text);
    ASSERT_EQ(reading.words.size(), reading.wordLines.size());
    EXPECT_LE(reading.leftOut.size(), maxLeftOutLines);
    EXPECT_EQ(reading.refusal.has_value(), reading.words.empty()) << text;
    std::set<std::string> distinct(reading.words.begin(), reading.words.end());
    EXPECT_EQ(distinct.size(), reading.words.size()) << text;
    std::string again;
    for (std::size_t i = 0; i < reading.words.size(); ++i) {
      const std::string& word = reading.words[i];
      EXPECT_GE(word.size(), 9u);
      EXPECT_LE(word.size(), 12u);
      EXPECT_EQ(word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << word;
      if (i > 0) {
        EXPECT_LE(reading.wordLines[i - 1], reading.wordLines[i]);
      }
      again += word + "\n";
    }
    if (!reading.words.empty()) {
      EXPECT_EQ(readWords(again).words, reading.words) << text;
    }
  }
}

TEST(SpellingCheck, NamesTheWordsTheDictionaryLacksFoldedAsTheGameFoldsThem) {
  std::istringstream dictionary(
      "aardappel\nWaarschijnlijk\nreünie\nreünisten\r\nzoë-achtig\n"
      "kom-kommer\nBeethoven\n");
  const Words words = {"AARDAPPEL", "WAARSCHYNLYK", "REUNISTEN",
                       "KOMKOMMER", "BEETHOVEN",    "PANNEKOEK"};
  EXPECT_EQ(unknownWords(words, dictionary), (std::vector<std::size_t>{3, 5}));
}

// Without the dictionary the check says so and the list is judged all the same; a list that cannot
// play is refused as --words refuses it, after the lines that say why.
TEST(SpellingCheck, WithoutADictionaryOrWithAListThatCannotPlay) {
  const std::string path = testing::TempDir() + "lijst.txt";
  struct Case {
    std::string text;
    int status;
    std::string out, err;
  } cases[] = {
      {"komkommer\n", 0,
       path +
           ", let op: maar 1 woord, dus in een spel van 10 ronden komen "
           "woorden terug\n" +
           path + ": 1 woord speelt mee\n",
       "letterhutsels: /geen/woordenboek ontbreekt (het Debian-pakket wdutch): de spelling is "
       "niet nagekeken\n"},
      {"kat\n", 2, path + ", regel 1: KAT heeft 3 letters, een woord heeft er 9 tot 12\n",
       "letterhutsels: " + path + " heeft geen woord van 9 tot 12 letters\n"},
  };
  for (const auto& c : cases) {
    std::ofstream(path) << c.text;
    WordCheck check = checkWordFile(path, "/geen/woordenboek");
    EXPECT_EQ(check.status, c.status) << c.text;
    EXPECT_EQ(check.out, c.out);
    EXPECT_EQ(check.err, c.err);
  }
  std::remove(path.c_str());
}

}  // namespace
