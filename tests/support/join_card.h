#pragma once
// The hub's port and the room code as the join screen writes them out, read back from the
// screen's text by the tests, the benchmarks and the pictures of the phones.
#include <cstdint>
#include <optional>
#include <string>

struct JoinCard {
  std::uint16_t port = 0;
  std::string code;

  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  // The address the QR code holds, in the upper case of its alphanumeric mode.
  std::string joinUrl() const { return "HTTP://" + address() + "/J/" + code; }
  // The phone's page for this room, as a browser opens it.
  std::string pageUrl() const { return "http://" + address() + "/J/" + code; }
};

// Nothing when the screen holds no address on 127.0.0.1 or no code.
std::optional<JoinCard> joinCardIn(const std::string& screen);
