#include "phones/room_code.h"

namespace phones {

std::string makeRoomCode(std::uint32_t random) {
  std::string code;
  for (std::size_t i = 0; i < roomCodeLength; ++i) {
    code += roomCodeLetters[random % roomCodeLetters.size()];
    random /= static_cast<std::uint32_t>(roomCodeLetters.size());
  }
  return code;
}

bool isRoomCode(std::string_view text) {
  if (text.size() != roomCodeLength) return false;
  for (char c : text)
    if (roomCodeLetters.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace phones
