#pragma once
// The room kept on disk between two runs on this machine: its code and secret and the seats'
// tokens, so that after a restart every phone finds its own seat again without a touch. Kept for
// a few hours after the program last wrote it; older, it is a new party. The file is the user's
// alone (mode 0600) and replaced whole, never half written.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "phones/room_code.h"
#include "phones/seating.h"

namespace phones {

struct KeptRoom {
  RoomKey key;
  SeatTokens tokens;
  // The port the phones found it on, tried first after a restart: a room that gave way to the
  // next port stays where its phones look for it. 0: none kept.
  std::uint16_t port = 0;

  friend bool operator==(const KeptRoom&, const KeptRoom&) = default;
};

inline constexpr std::chrono::hours keptRoomLife{6};

// $XDG_STATE_HOME/letterhutsels/room-PORT, by default under ~/.local/state; empty when neither
// that nor HOME is set. One for each port: phones come back to the port they knew.
std::string defaultRoomFile(std::uint16_t port);

// nullopt when there is none, it is older than keptRoomLife, or it is not one this hub wrote.
std::optional<KeptRoom> loadRoom(const std::string& path,
                                 std::chrono::system_clock::time_point now);

// Writes beside the file and renames it over, creating its folder (mode 0700) when needed.
// Returns false when that failed; the old file, if any, is then still whole.
bool saveRoom(const std::string& path, const KeptRoom& room,
              std::chrono::system_clock::time_point now);

}  // namespace phones
