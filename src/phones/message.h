#pragma once
// What a phone may send: a fixed list of short text frames, one message a frame, fields apart by
// one blank. Everything from the network is untrusted, so every field is checked here and a frame
// that is anything else is refused whole.
//
//   join CODE SEAT [TOKEN]   CODE four capitals as typed, or the QR code's secret; SEAT 0 (any)
//                            or 1-3; TOKEN 32 hex digits
//   buzz STAMP               the press, in the page's clock (milliseconds, as performance.now())
//   key K                    K one letter A-Z, "back" or "enter"
//   pong ID STAMP            the answer to ping ID, STAMP the page's clock when it answered
//   play SEAT                a watching phone asks for a free seat: SEAT 0 (any) or 1-3
//   view CODE                a viewer (the big screen in a browser): it sends pongs and no more
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace phones {

inline constexpr std::size_t maxMessageSize = 256;  // bytes of one frame
inline constexpr std::size_t tokenLength = 32;

struct Message {
  enum class Kind : std::uint8_t { join, buzz, key, pong, play, view };
  Kind kind = Kind::join;
  std::string code;      // join, view: a typed code or the secret
  int seat = 0;          // join, play: 0 for any free seat
  std::string token;     // join: empty for none
  double stamp = 0;      // buzz, pong: milliseconds of the page's clock
  std::string key;       // key: in pollKey's form ("A".."Z", "\b", "\r")
  std::uint32_t id = 0;  // pong
};

std::optional<Message> parseMessage(std::string_view frame);

}  // namespace phones
