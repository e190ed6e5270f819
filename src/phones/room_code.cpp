#include "phones/room_code.h"

#include <random>

namespace phones {
namespace {

bool allIn(std::string_view text, std::string_view set) {
  for (char c : text)
    if (set.find(c) == std::string_view::npos) return false;
  return true;
}

}  // namespace

std::string makeRoomCode(std::uint32_t random) {
  std::string code;
  for (std::size_t i = 0; i < roomCodeLength; ++i) {
    code += roomCodeLetters[random % roomCodeLetters.size()];
    random /= static_cast<std::uint32_t>(roomCodeLetters.size());
  }
  return code;
}

RoomKey newRoomKey() {
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, roomSecretCharacters.size() - 1);
  std::string secret;
  for (std::size_t i = 0; i < roomSecretLength; ++i) secret += roomSecretCharacters[pick(device)];
  return {makeRoomCode(device()), std::move(secret)};
}

bool isRoomCode(std::string_view text) {
  return text.size() == roomCodeLength && allIn(text, roomCodeLetters);
}

bool isTypedCode(std::string_view text) {
  return text.size() == roomCodeLength && allIn(text, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

bool isRoomSecret(std::string_view text) {
  return text.size() == roomSecretLength && allIn(text, roomSecretCharacters);
}

bool isSecretOf(const RoomKey& key, std::string_view offered) {
  if (key.secret.size() != roomSecretLength || offered.size() != roomSecretLength) return false;
  unsigned char differs = 0;
  for (std::size_t i = 0; i < roomSecretLength; ++i)
    differs |= static_cast<unsigned char>(key.secret[i] ^ offered[i]);
  return differs == 0;
}

}  // namespace phones
