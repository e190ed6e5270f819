#include "phones/hub_core.h"

#include <algorithm>
#include <utility>

#include "phones/message.h"
#include "phones/phone_text.h"

namespace phones {
namespace {

bool inGame(Phase::Screen screen) {
  return screen == Phase::Screen::round || screen == Phase::Screen::answer ||
         screen == Phase::Screen::verdict;
}

bool isBuzzDigit(const std::string& key) {
  return key == "1" || key == "2" || key == "3";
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
  Received result = handle(connection, frame, now);
  if (seating_.joined(connection)) heard(connection, now);
  return result;
}

HubCore::Received HubCore::handle(ConnectionId connection, std::string_view frame,
                                  Clock::time_point now) {
  auto message = parseMessage(frame);
  if (!message) return Received::notAMessage;
  if (message->kind == Message::Kind::join) return join(connection, *message, now);
  if (message->kind == Message::Kind::view) return view(connection, *message, now);
  if (!joined(connection)) return Received::notJoined;
  ClockSync& clock = clocks_[connection];
  if (viewing(connection)) {
    // A viewer answers pings and nothing else counts from it: it can never press a key.
    if (message->kind != Message::Kind::pong) return Received::dropped;
    clock.pong(message->id, message->stamp, now);
    if (clock.synced()) tell(connection, clockText(clock.offsetMs()));
    return Received::accepted;
  }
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
      // A stamp counts only as far back as this phone's own link could have taken.
      Clock::time_point pressed =
          std::clamp(clock.toHub(message->stamp, now), now - clock.oneWayBound(), now);
      pressedBy_[seat] = connection;
      buzz(seat, pressed, now);
      return Received::accepted;
    }
    case Message::Kind::key:
      key(seat, message->key, now);
      return Received::accepted;
    case Message::Kind::play:
      if (seat != 0) return Received::dropped;
      if (seating_.sit(connection, message->seat)) {
        roomChanged_ = true;
        wake_ = true;
        broadcastState();
      }
      tellSeat(connection);  // the seat it got, or still 0 when another was quicker
      return Received::accepted;
    case Message::Kind::join:
    case Message::Kind::view:
      break;
  }
  return Received::dropped;
}

// A seat's token admits by itself (it is the stronger secret, and outlives a new code).
HubCore::Received HubCore::join(ConnectionId connection, const Message& message,
                                Clock::time_point now) {
  if (!seating_.seats(message.token)) {
    Received key = checkKey(connection, message.code, now);
    if (key != Received::accepted) return key;
  }
  if (viewing(connection)) return Received::dropped;
  const SeatTokens before = seating_.tokens();
  auto joined = seating_.join(connection, message.seat, message.token, viewers());
  if (!joined) return seating_.joined(connection) ? Received::dropped : Received::full;
  roomChanged_ |= seating_.tokens() != before;
  tellSeat(connection);
  if (joined->displaced) tellSeat(*joined->displaced);
  wake_ = true;
  broadcastState();
  return Received::accepted;
}

// The QR code's secret admits at once; a typed code only within its ration, and is looked at only
// then.
HubCore::Received HubCore::checkKey(ConnectionId connection, const std::string& code,
                                    Clock::time_point now) {
  if (isSecretOf(room_, code)) return Received::accepted;
  if (code.size() != roomCodeLength) return Received::wrongCode;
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
  if (code == room_.code) return Received::accepted;
  guard_.wrong(from, now);
  return Received::wrongCode;
}

HubCore::Received HubCore::view(ConnectionId connection, const Message& message,
                                Clock::time_point now) {
  Received key = checkKey(connection, message.code, now);
  if (key != Received::accepted) return key;
  if (joined(connection)) return Received::dropped;
  if (seating_.spectators() + viewers() >= maxWatching) return Received::full;
  viewers_.insert(connection);
  return Received::accepted;
}

void HubCore::disconnect(ConnectionId connection) {
  addresses_.erase(connection);
  heard_.erase(connection);
  silent_.erase(connection);
  if (viewers_.erase(connection)) {
    clocks_.erase(connection);
    return;
  }
  if (!seating_.joined(connection)) return;
  seating_.leave(connection);
  clocks_.erase(connection);
  wake_ = true;
  broadcastState();
}

std::string HubCore::ping(ConnectionId connection, Clock::time_point now) {
  auto last = heard_.find(connection);
  if (last != heard_.end() && now - last->second >= silentAfter &&
      silent_.insert(connection).second) {
    wake_ = true;
    broadcastState();
  }
  return pingText(clocks_[connection].ping(now));
}

void HubCore::heard(ConnectionId connection, Clock::time_point now) {
  heard_[connection] = now;
  if (silent_.erase(connection) == 0) return;
  wake_ = true;
  broadcastState();
}

std::array<Seat, 3> HubCore::seats() const {
  std::array<Seat, 3> seats = seating_.seats();
  for (ConnectionId connection : silent_)
    if (int seat = seating_.seatOf(connection))
      seats[static_cast<std::size_t>(seat - 1)].connected = false;
  return seats;
}

void HubCore::freeSeat(int seat) {
  auto connection = seating_.connectionAt(seat);
  const SeatTokens before = seating_.tokens();
  seating_.freeSeat(seat);
  roomChanged_ |= seating_.tokens() != before;
  if (connection) tell(*connection, seatText(0, seating_.tokenOf(*connection), "freed"));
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
// could buzz takes to arrive; the keyboard arrives at once, and so does a phone not yet synced
// (its press counts from its arrival).
Clock::duration HubCore::settleFor(int player) const {
  Clock::duration settle{};
  for (int seat = 1; seat <= std::min(phase_.players, seatCount); ++seat) {
    auto connection = seating_.connectionAt(seat);
    if (seat == player || !connection) continue;
    if (auto clock = clocks_.find(*connection); clock != clocks_.end())
      settle = std::max(settle, clock->second.oneWayBound());
  }
  return settle;
}

void HubCore::buzz(int player, Clock::time_point pressed, Clock::time_point arrived) {
  race_.press(player, pressed, arrived, settleFor(player));
  settle(arrived);
}

std::optional<Clock::time_point> HubCore::deadline() const {
  if (auto due = race_.deadline()) return due;
  if (!held_.empty() && held_.front().timed) return held_.front().at;
  return std::nullopt;
}

void HubCore::settle(Clock::time_point now) {
  const Clock::time_point opened = race_.opened();
  int winner = race_.decide(now);
  if (winner != 0) {
    for (Held& h : held_)
      if (!h.timed) h.at = now + (h.at - opened), h.timed = true;
  }
  release(now);
  if (winner == 0) return;
  push(std::string(1, static_cast<char>('0' + winner)));
  for (const auto& [player, connection] : pressedBy_)
    if (player != winner) tell(connection, lateText());
  pressedBy_.clear();
}

void HubCore::key(int seat, const std::string& key, Clock::time_point arrived) {
  if (seat == 0) return;
  if (race_.deadline()) {
    held_.push_back({seat, key, arrived, false});
  } else if (!held_.empty()) {
    held_.push_back({seat, key, std::max(arrived, held_.back().at), true});
  } else {
    gate(seat, key);
  }
}

void HubCore::release(Clock::time_point now) {
  for (; !held_.empty() && held_.front().timed && held_.front().at <= now; held_.pop_front())
    gate(held_.front().seat, held_.front().key);
}

// Only into the player's own field while it waits for keys: before it stands (the buzz's own
// instant, the entry box, the abort dialog over it) the game drops the keyboard's keys too.
void HubCore::gate(int seat, const std::string& key) {
  if (phase_.screen == Phase::Screen::answer && phase_.answering == seat) push(key);
}

void HubCore::push(const std::string& key) {
  if (keys_.size() >= maxQueuedKeys) return;
  keys_.push_back(key);
  wake_ = true;
}

bool HubCore::publish(const Phase& phase) {
  if (phase == phase_) return false;
  const bool sameRound = phase.screen == Phase::Screen::round && phase.round == phase_.round;
  const bool buzzOpen = phase.screen == Phase::Screen::round && phase.buzzOpen;
  // The game moved on within the round without opening the winner's field: his digit was lost
  // (a full buffer, an Escape before it), so the round takes a buzz again.
  if (std::exchange(buzzTaken_, false) && sameRound) reopenRace();
  // A digit the game has not taken belongs to the moment it was decided, not to what follows.
  if (!(sameRound && buzzOpen) && dropBuzzDigits() && sameRound) reopenRace();
  if (phase.round != phase_.round || !inGame(phase.screen)) {
    reopenRace();
  } else if (!buzzOpen && !race_.decided()) {
    reopenRace();  // the game takes no buzz now: an undecided race would be decided too late
  }
  phase_ = phase;
  // A phone that joins later is told the phase then; no one is woken for nobody.
  if (seating_.connected() == 0) return false;
  broadcastState();
  return true;
}

void HubCore::reopenRace() {
  race_.reset();
  pressedBy_.clear();
  for (Held& h : held_) h.timed = true;  // judged no more: on to the gate as they came
}

bool HubCore::dropBuzzDigits() {
  return std::erase_if(keys_, isBuzzDigit) > 0;
}

void HubCore::takeKeys(std::vector<std::string>& keys) {
  buzzTaken_ = buzzTaken_ || std::any_of(keys_.begin(), keys_.end(), isBuzzDigit);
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
  std::string text = stateText(phase_, seats(), seating_.spectators());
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
