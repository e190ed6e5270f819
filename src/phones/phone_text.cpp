#include "phones/phone_text.h"

#include <cstdio>

namespace phones {
namespace {

// Printable ASCII only: the game's texts are code page 437, and a phone needs only their letters.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c < ' ' || c > '~') continue;
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

const char* screenName(Phase::Screen screen) {
  switch (screen) {
    case Phase::Screen::join:
      return "join";
    case Phase::Screen::menu:
      return "menu";
    case Phase::Screen::playerCount:
      return "playerCount";
    case Phase::Screen::round:
      return "round";
    case Phase::Screen::answer:
      return "answer";
    case Phase::Screen::verdict:
      return "verdict";
    case Phase::Screen::result:
      return "result";
  }
  return "menu";
}

std::string boolean(bool value) {
  return value ? "true" : "false";
}

std::string list(const std::array<int, 3>& numbers) {
  return "[" + std::to_string(numbers[0]) + "," + std::to_string(numbers[1]) + "," +
         std::to_string(numbers[2]) + "]";
}

}  // namespace

std::string seatText(int seat, const std::string& token, const char* why) {
  return R"({"type":"seat","seat":)" + std::to_string(seat) + R"(,"token":)" + quoted(token) +
         (why ? R"(,"why":)" + quoted(why) : "") + "}";
}

std::string stateText(const Phase& phase, const std::array<Seat, 3>& seats, int spectators) {
  std::string seatList;
  for (const Seat& seat : seats)
    seatList += (seatList.empty() ? "" : ",") + std::to_string(seat.connected ? 2 : seat.taken);
  return std::string(R"({"type":"state","screen":")") + screenName(phase.screen) +
         R"(","players":)" + std::to_string(phase.players) + R"(,"buzz":)" +
         boolean(phase.buzzOpen) + R"(,"answering":)" + std::to_string(phase.answering) +
         R"(,"answered":)" + std::to_string(phase.answered) + R"(,"round":)" +
         std::to_string(phase.round) + R"(,"points":)" + std::to_string(phase.points) +
         R"(,"field":)" + quoted(phase.field) + R"(,"still":)" + boolean(phase.standingStill) +
         R"(,"scores":)" + list(phase.scores) + R"(,"verdict":)" + quoted(phase.verdict) +
         R"(,"word":)" + quoted(phase.word) + R"(,"ranking":)" + list(phase.ranking) +
         R"(,"seats":[)" + seatList + R"(],"spectators":)" + std::to_string(spectators) + "}";
}

std::string pingText(std::uint32_t id) {
  return R"({"type":"ping","id":)" + std::to_string(id) + "}";
}

std::string lateText() {
  return R"({"type":"late"})";
}

std::string refusedText(const char* reason) {
  return std::string(R"({"type":"refused","reason":")") + reason + "\"}";
}

std::string endedText() {
  return R"({"type":"ended"})";
}

std::string clockText(double offsetMs) {
  char text[64];
  std::snprintf(text, sizeof text, R"({"type":"clock","offset":%.3f})", offsetMs);
  return text;
}

}  // namespace phones
