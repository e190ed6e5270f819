#pragma once
// What any frame may give, for the fuzzer and for its deterministic test: nothing, or a message
// of the list whose fields are in range. Aborts otherwise, which both take as a finding.
#include <cstdlib>
#include <string_view>

#include "phones/message.h"
#include "phones/room_code.h"

namespace phones {

inline bool checkFrame(std::string_view frame) {
  auto m = parseMessage(frame);
  if (!m) return false;
  bool sound = frame.size() <= maxMessageSize;
  switch (m->kind) {
    case Message::Kind::join:
      sound = sound && (isTypedCode(m->code) || isRoomSecret(m->code)) && m->seat >= 0 &&
              m->seat <= 3 && (m->token.empty() || m->token.size() == tokenLength);
      break;
    case Message::Kind::view:
      sound = sound && isRoomCode(m->code);
      break;
    case Message::Kind::buzz:
    case Message::Kind::pong:
      sound = sound && m->stamp >= 0 && m->stamp < 1e12;
      break;
    case Message::Kind::key:
      sound = sound && (m->key == "\b" || m->key == "\r" ||
                        (m->key.size() == 1 && m->key[0] >= 'A' && m->key[0] <= 'Z'));
      break;
    case Message::Kind::play:
      sound = sound && m->seat >= 0 && m->seat <= 3;
      break;
  }
  if (!sound) std::abort();
  return true;
}

}  // namespace phones
