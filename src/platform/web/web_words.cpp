#include "platform/web/web_words.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "game/word_entry.h"
#include "words/word_list.h"
#include "words/word_reader.h"

namespace {

constexpr short roomyAnswerSeconds = 60;

std::string join(const std::vector<std::string>& lines, char between) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : std::string(1, between)) + line;
  return text;
}

}  // namespace

// clang-format off
// What the page keeps, in memory of the module's that the caller frees.
EM_JS(char*, lhStored, (bool words), {
  const text = words ? lhWords.storedWords : lhWords.storedName;
  const size = lengthBytesUTF8(text) + 1;
  const pointer = _malloc(size);
  stringToUTF8(text, pointer, size);
  return pointer;
});
EM_JS(bool, lhRoomyTime, (), { return lhWords.roomyTime; });
EM_JS(void, lhPlaying, (const char* name, int length, int count), {
  lhWords.playing(UTF8ToString(name, length), count);
});
EM_JS(void, lhAnswer, (const char* text, int length), { lhWords.answer(UTF8ToString(text, length)); });
// clang-format on

// The reader's word on `size` bytes at `bytes`, for the page: the refusal (or an empty line), the
// words that play with blanks between them, then a line for each note.
extern "C" EMSCRIPTEN_KEEPALIVE void lhReadWordList(const char* bytes, int size) {
  WordReading reading = readWords(std::string_view(bytes, static_cast<std::size_t>(size)));
  std::string answer = reading.refusal.value_or("") + "\n" + join(reading.words, ' ') + "\n" +
                       join(readingNotes(reading), '\n');
  lhAnswer(answer.data(), static_cast<int>(answer.size()));
}

void takePageChoices() {
  if (lhRoomyTime()) answerSeconds = roomyAnswerSeconds;
  char* name = lhStored(false);
  char* words = lhStored(true);
  WordReading reading = readWords(words);
  if (!reading.refusal) {
    ownWords = std::move(reading.words);
    ownWordsName = name;
  }
  std::free(name);
  std::free(words);
  lhPlaying(ownWordsName.data(), static_cast<int>(ownWordsName.size()),
            static_cast<int>(ownWords.size()));
}
