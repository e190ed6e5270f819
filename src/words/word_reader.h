#pragma once
// A word list as a teacher writes it, read into words the game can play: one word a line, or
// words apart by commas and blanks (a list pasted from a document); '#' starts a comment; case
// does not matter, IJ becomes Y and the accents fold to their letters; then only A to Z may be
// left, 9 to 12 letters, as the screen and the scrambler are built for. Every word left out gets
// a line in Dutch with its line number. The same code reads a file for the terminal and the
// window, and a pasted list or a picked file in the web page.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t maxWordListBytes = 1 << 20;  // "1 MB": a week's words are a few KB
inline constexpr std::size_t maxOwnWords = 775;           // what the game's word table holds
inline constexpr std::size_t maxLeftOutLines = 100;       // the rest is counted, not listed
inline constexpr std::size_t fewWords = 10;               // below a game's rounds, words come again

struct WordReading {
  std::vector<std::string> words;  // the words that play, each once, in the order of the text
  std::vector<int> wordLines;      // the line each of them stands on
  // Why words were left out, the first maxLeftOutLines of them:
  // "regel 12: KAT heeft 3 letters, een woord heeft er 9 tot 12".
  std::vector<std::string> leftOut;
  std::size_t leftOutCount = 0;        // all that were left out
  std::optional<std::string> refusal;  // set when the text is no list at all: what follows its name
};

WordReading readWords(std::string_view text);

// A token as the game writes it (upper case, accents folded, IJ as Y), or nothing when it holds a
// character that is no letter of the Latin alphabet. The length is not judged.
std::optional<std::string> foldWord(std::string_view token);

// "1 woord", "48 woorden".
std::string wordCountText(std::size_t count);

// What a reader of the list is told besides the words that play: the lines of leftOut, how many
// more were left out, and a warning when there are fewer words than a game has rounds.
std::vector<std::string> readingNotes(const WordReading& reading);
