#include "phones/message.h"

#include <charconv>
#include <vector>

#include "phones/room_code.h"

namespace phones {
namespace {

// The fields of a frame split at single blanks; none empty, at most four.
std::optional<std::vector<std::string_view>> fields(std::string_view frame) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t blank = frame.find(' ');
    std::string_view part = frame.substr(0, blank);
    if (part.empty() || parts.size() == 4) return std::nullopt;
    parts.push_back(part);
    if (blank == std::string_view::npos) return parts;
    frame.remove_prefix(blank + 1);
  }
}

bool allOf(std::string_view text, bool (*accept)(char)) {
  for (char c : text)
    if (!accept(c)) return false;
  return true;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f');
}

// Milliseconds: up to 12 digits, optionally a point and up to 6 more; no sign, no exponent.
std::optional<double> stamp(std::string_view text) {
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view fraction = point == std::string_view::npos ? "" : text.substr(point + 1);
  if (whole.empty() || whole.size() > 12 || !allOf(whole, isDigit)) return std::nullopt;
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > 6))
    return std::nullopt;
  if (!allOf(fraction, isDigit)) return std::nullopt;
  double value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  double scale = 0.1;
  for (char c : fraction) {
    value += (c - '0') * scale;
    scale /= 10;
  }
  return value;
}

std::optional<std::uint32_t> number(std::string_view text, std::uint32_t max) {
  if (text.empty() || text.size() > 10 || !allOf(text, isDigit)) return std::nullopt;
  std::uint64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > max) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

std::optional<std::string> keyOf(std::string_view text) {
  if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z') return std::string(text);
  if (text == "back") return "\b";
  if (text == "enter") return "\r";
  return std::nullopt;
}

Message of(Message::Kind kind) {
  Message m;
  m.kind = kind;
  return m;
}

std::optional<Message> join(const std::vector<std::string_view>& part) {
  if (part.size() < 3 || !(isTypedCode(part[1]) || isRoomSecret(part[1]))) return std::nullopt;
  auto seat = number(part[2], 3);
  if (!seat || part[2].size() != 1) return std::nullopt;
  Message m = of(Message::Kind::join);
  m.code = part[1];
  m.seat = static_cast<int>(*seat);
  if (part.size() == 4) {
    if (part[3].size() != tokenLength || !allOf(part[3], isHex)) return std::nullopt;
    m.token = part[3];
  }
  return m;
}

}  // namespace

std::optional<Message> parseMessage(std::string_view frame) {
  if (frame.size() > maxMessageSize) return std::nullopt;
  auto part = fields(frame);
  if (!part) return std::nullopt;
  const std::string_view verb = (*part)[0];
  const std::size_t n = part->size();
  if (verb == "join") return join(*part);
  if (verb == "view" && n == 2 && isRoomCode((*part)[1])) {
    Message m = of(Message::Kind::view);
    m.code = (*part)[1];
    return m;
  }
  Message m;
  if (verb == "buzz" && n == 2) {
    auto at = stamp((*part)[1]);
    if (!at) return std::nullopt;
    m = of(Message::Kind::buzz);
    m.stamp = *at;
    return m;
  }
  if (verb == "key" && n == 2) {
    auto key = keyOf((*part)[1]);
    if (!key) return std::nullopt;
    m = of(Message::Kind::key);
    m.key = *key;
    return m;
  }
  if (verb == "play" && n == 2) {
    auto seat = number((*part)[1], 3);
    if (!seat || (*part)[1].size() != 1) return std::nullopt;
    m = of(Message::Kind::play);
    m.seat = static_cast<int>(*seat);
    return m;
  }
  if (verb == "pong" && n == 3) {
    auto id = number((*part)[1], 0xffffffffu);
    auto at = stamp((*part)[2]);
    if (!id || !at) return std::nullopt;
    m = of(Message::Kind::pong);
    m.id = *id;
    m.stamp = *at;
    return m;
  }
  return std::nullopt;
}

}  // namespace phones
