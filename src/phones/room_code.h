#pragma once
// The room's key. The code: four letters a player types from the screen into the phone, only
// letters that no one reads as another (no I, L, O, Q, U, V; no B, S, Z that look like digits).
// The secret: what the QR code's address carries besides, twenty characters of the QR code's
// alphanumeric set (103 bits), so that a phone that scans needs no guessable code.
#include <cstdint>
#include <string>
#include <string_view>

namespace phones {

inline constexpr std::string_view roomCodeLetters = "ACDEFGHJKMNPRTWXY";
inline constexpr std::size_t roomCodeLength = 4;
inline constexpr std::string_view roomSecretCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::size_t roomSecretLength = 20;

struct RoomKey {
  RoomKey(std::string c, std::string s = {}) : code(std::move(c)), secret(std::move(s)) {}
  std::string code;
  std::string secret;  // empty: no secret admits

  friend bool operator==(const RoomKey&, const RoomKey&) = default;
};

// Four letters from `random` (any 32 bits of a good random source).
std::string makeRoomCode(std::uint32_t random);

// A fresh code and secret from the system's random source.
RoomKey newRoomKey();

// Whether `text` is a code makeRoomCode could have made (upper case).
bool isRoomCode(std::string_view text);

// What a phone may offer as its code: four capitals, the code's letters or not (a wrong code is
// told as wrong, whatever its letters).
bool isTypedCode(std::string_view text);

bool isRoomSecret(std::string_view text);

// Whether `offered` is the room's secret, in a time that does not tell how much of it was right.
bool isSecretOf(const RoomKey& key, std::string_view offered);

}  // namespace phones
