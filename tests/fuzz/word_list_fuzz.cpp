// The word list reader under libFuzzer (clang -fsanitize=fuzzer,address,undefined): see
// tests/CMakeLists.txt for how it is built. Whatever the bytes, the words that play are the
// game's words, each once, and reading them again gives them back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "words/word_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WordReading reading = readWords(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string again;
  for (const std::string& word : reading.words) {
    if (word.size() < 9 || word.size() > 12) std::abort();
    if (word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos) std::abort();
    again += word + "\n";
  }
  std::set<std::string> distinct(reading.words.begin(), reading.words.end());
  if (distinct.size() != reading.words.size() || reading.words.size() > maxOwnWords ||
      reading.leftOut.size() > maxLeftOutLines ||
      reading.refusal.has_value() != reading.words.empty() ||
      reading.wordLines.size() != reading.words.size())
    std::abort();
  if (!reading.words.empty() && readWords(again).words != reading.words) std::abort();
  return 0;
}
