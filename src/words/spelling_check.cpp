/*
 * Reads the dictionary once, line by line, folding each with foldWord, and returns in list order
 * the positions of words never met.
 */
#include "words/spelling_check.h"

#include <unordered_set>

#include "words/word_reader.h"

std::vector<std::size_t> unknownWords(const std::vector<std::string>& words,
                                      std::istream& dictionary) {
  std::unordered_set<std::string> wanted(words.begin(), words.end());
  std::unordered_set<std::string> known;
  for (std::string line; std::getline(dictionary, line);) {
    // A CRLF line keeps its '\r' after getline, and foldWord would reject the whole word for it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto word = foldWord(line);
    if (word && wanted.contains(*word)) known.insert(*word);
  }
  std::vector<std::size_t> unknown;
  for (std::size_t i = 0; i < words.size(); ++i)
    if (!known.contains(words[i])) unknown.push_back(i);
  return unknown;
}
