#include "phones/hub_core.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "phones/message.h"
#include "phones/phone_text.h"

namespace phones {
namespace {

bool inGame(Phase::Screen screen) {
  return screen == Phase::Screen::round || screen == Phase::Screen::answer ||
         screen == Phase::Screen::verdict;
}

// After the buzz and before the field stands: the round's last step, the entry box while it is
// drawn, or the abort dialog over the field.
bool fieldComing(const Phase& phase) {
  return phase.screen == Phase::Screen::round ||
         (phase.screen == Phase::Screen::answer && phase.answering == 0);
}

// The player a keyboard key buzzes for, 0 for none.
int keyboardPlayer(const std::string& key) {
  if (key == "1" || key == " ") return 1;
  if (key == "2" || key == "\r") return 2;
  if (key == "3" || key == "\t") return 3;
  return 0;
}

}  // namespace

HubCore::HubCore(RoomKey room, std::function<std::string()> newToken)
    : room_(std::move(room)), seating_(std::move(newToken)) {}

void HubCore::connect(ConnectionId connection, std::string address) {
  addresses_[connection] = std::move(address);
}

HubCore::Received HubCore::receive(ConnectionId connection, std::string_view frame,
                                   Clock::time_point now) {
  auto message = parseMessage(frame);
  if (!message) return Received::notAMessage;
  if (message->kind == Message::Kind::join) return join(connection, *message, now);
  if (!seating_.joined(connection)) return Received::notJoined;
  ClockSync& clock = clocks_[connection];
  const int seat = seating_.seatOf(connection);
  switch (message->kind) {
    case Message::Kind::pong:
      clock.pong(message->id, message->stamp, now);
      return Received::accepted;
    case Message::Kind::buzz: {
      const bool open = phase_.screen == Phase::Screen::round && phase_.buzzOpen &&
                        !phase_.standingStill && seat >= 1 && seat <= phase_.players;
      if (!open) return Received::dropped;
      if (race_.decided()) {
        tell(connection, lateText());
        return Received::dropped;
      }
      Clock::time_point pressed =
          std::clamp(clock.toHub(message->stamp, now), now - maxPressAge, now);
      pressedBy_[seat] = connection;
      buzz(seat, pressed, now);
      return Received::accepted;
    }
    case Message::Kind::key:
      key(seat, message->key);
      return Received::accepted;
    case Message::Kind::join:
      break;
  }
  return Received::dropped;
}

// A seat's token admits by itself (it is the stronger secret, and outlives a new code), and so
// does the QR code's secret; a typed code only within its ration.
HubCore::Received HubCore::join(ConnectionId connection, const Message& message,
                                Clock::time_point now) {
  if (seating_.seats(message.token) || isSecretOf(room_, message.code))
    return admit(connection, message);
  if (message.code.size() != roomCodeLength) return Received::wrongCode;
  auto address = addresses_.find(connection);
  const std::string& from = address == addresses_.end() ? std::string() : address->second;
  switch (guard_.mayTry(from, now)) {
    case CodeGuard::Verdict::wait:
      return Received::codeWait;
    case CodeGuard::Verdict::paused:
      return Received::codesPaused;
    case CodeGuard::Verdict::check:
      break;
  }
  if (message.code != room_.code) {
    guard_.wrong(from, now);
    return Received::wrongCode;
  }
  return admit(connection, message);
}

HubCore::Received HubCore::admit(ConnectionId connection, const Message& message) {
  const SeatTokens before = seating_.tokens();
  auto joined = seating_.join(connection, message.seat, message.token);
  if (!joined) return seating_.joined(connection) ? Received::dropped : Received::full;
  roomChanged_ |= seating_.tokens() != before;
  tellSeat(connection);
  if (joined->displaced) tellSeat(*joined->displaced);
  wake_ = true;
  broadcastState();
  return Received::accepted;
}

void HubCore::disconnect(ConnectionId connection) {
  addresses_.erase(connection);
  if (!seating_.joined(connection)) return;
  seating_.leave(connection);
  clocks_.erase(connection);
  wake_ = true;
  broadcastState();
}

std::string HubCore::ping(ConnectionId connection, Clock::time_point now) {
  return pingText(clocks_[connection].ping(now));
}

void HubCore::freeSeat(int seat) {
  auto connection = seating_.connectionAt(seat);
  const SeatTokens before = seating_.tokens();
  seating_.freeSeat(seat);
  roomChanged_ |= seating_.tokens() != before;
  if (connection) tellSeat(*connection);
  wake_ = true;
  broadcastState();
}

void HubCore::setRoom(RoomKey room) {
  room_ = std::move(room);
  roomChanged_ = true;
}

bool HubCore::takeRoomChanged() {
  return std::exchange(roomChanged_, false);
}

// Others may still arrive with an earlier press for as long as the slowest of the phones that
// could buzz takes to arrive; the keyboard arrives at once.
Clock::duration HubCore::settleFor(int player) const {
  Clock::duration settle{};
  for (int seat = 1; seat <= std::min(phase_.players, seatCount); ++seat) {
    auto connection = seating_.connectionAt(seat);
    if (seat == player || !connection) continue;
    auto clock = clocks_.find(*connection);
    settle = std::max(settle, clock == clocks_.end() ? unsyncedBound : clock->second.oneWayBound());
  }
  return settle;
}

void HubCore::buzz(int player, Clock::time_point pressed, Clock::time_point arrived) {
  race_.press(player, pressed, arrived, settleFor(player));
  settle(arrived);
}

void HubCore::settle(Clock::time_point now) {
  int winner = race_.decide(now);
  if (winner == 0) return;
  push(std::string(1, static_cast<char>('0' + winner)));
  for (const auto& [player, connection] : pressedBy_)
    if (player != winner) tell(connection, lateText());
  pressedBy_.clear();
}

void HubCore::key(int seat, const std::string& key) {
  if (seat == 0) return;
  if (phase_.screen == Phase::Screen::answer && phase_.answering == seat) {
    push(key);
  } else if (race_.winner() == seat && fieldComing(phase_) && held_.size() < maxHeldKeys) {
    held_.push_back(key);  // the field is about to stand; the game would drop it now
  }
}

void HubCore::push(const std::string& key) {
  if (keys_.size() >= maxQueuedKeys) return;
  keys_.push_back(key);
  wake_ = true;
}

bool HubCore::publish(const Phase& phase) {
  Phase shown = phase;
  shown.secondsLeft = std::isfinite(phase.secondsLeft) ? std::ceil(phase.secondsLeft) : 0;
  if (shown == phase_) return false;
  const bool buzzOpen = shown.screen == Phase::Screen::round && shown.buzzOpen;
  if (shown.round != phase_.round || !inGame(shown.screen)) {
    race_.reset();
    pressedBy_.clear();
    held_.clear();
  } else if (!buzzOpen && !race_.decided()) {
    race_.reset();  // the game takes no buzz now: an undecided race would be decided too late
    pressedBy_.clear();
  }
  phase_ = shown;
  if (phase_.screen == Phase::Screen::answer && phase_.answering == race_.winner()) {
    for (const std::string& key : held_) push(key);
    held_.clear();
  } else if (!fieldComing(phase_)) {
    held_.clear();
  }
  // A phone that joins later is told the phase then; no one is woken for nobody.
  if (seating_.connected() == 0) return false;
  broadcastState();
  return true;
}

void HubCore::takeKeys(std::vector<std::string>& keys) {
  keys.insert(keys.end(), keys_.begin(), keys_.end());
  keys_.clear();
}

bool HubCore::keepKeyboardBuzz(const std::string& key, Clock::time_point arrival) {
  const int player = keyboardPlayer(key);
  const bool open = phase_.screen == Phase::Screen::round && phase_.buzzOpen;
  if (seating_.connected() == 0 || !open || player == 0 || player > phase_.players) return false;
  if (!race_.decided()) buzz(player, arrival, arrival);
  return true;
}

std::vector<Outgoing> HubCore::takeOutgoing() {
  return std::exchange(outgoing_, {});
}

bool HubCore::takeWake() {
  return std::exchange(wake_, false);
}

void HubCore::broadcastState() {
  // Only the newest state matters: an older one still waiting is replaced.
  std::string text = stateText(phase_, seating_.seats(), seating_.spectators());
  std::erase_if(outgoing_, [](const Outgoing& o) {
    return o.to == 0 && o.text.starts_with(R"({"type":"state")");
  });
  outgoing_.push_back({0, std::move(text)});
}

void HubCore::tell(ConnectionId connection, std::string text) {
  outgoing_.push_back({connection, std::move(text)});
}

void HubCore::tellSeat(ConnectionId connection) {
  tell(connection, seatText(seating_.seatOf(connection), seating_.tokenOf(connection)));
}

}  // namespace phones
