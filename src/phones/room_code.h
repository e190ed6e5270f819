#pragma once
// The room code: four letters a player types from the screen into the phone. Only letters that
// no one reads as another (no I, L, O, Q, U, V; no B, S, Z that look like digits).
#include <cstdint>
#include <string>
#include <string_view>

namespace phones {

inline constexpr std::string_view roomCodeLetters = "ACDEFGHJKMNPRTWXY";
inline constexpr std::size_t roomCodeLength = 4;

// Four letters from `random` (any 32 bits of a good random source).
std::string makeRoomCode(std::uint32_t random);

// Whether `text` is a code makeRoomCode could have made (upper case).
bool isRoomCode(std::string_view text);

}  // namespace phones
