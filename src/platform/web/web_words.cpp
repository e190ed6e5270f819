#include "platform/web/web_words.h"

#include <emscripten.h>

#include <cstdlib>

namespace {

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

std::string taken(char* text) {
  std::string copy = text;
  std::free(text);
  return copy;
}

}  // namespace

PageChoices pageChoices() {
  return {taken(lhStored(false)), taken(lhStored(true)), lhRoomyTime()};
}

void tellPagePlaying(const std::string& name, int count) {
  lhPlaying(name.data(), static_cast<int>(name.size()), count);
}

void answerPage(const std::string& answer) {
  lhAnswer(answer.data(), static_cast<int>(answer.size()));
}
