#pragma once
// The hub without the network: seats, clocks, the buzz race and the gate that lets through only
// what a phone's player may press in the phase the game published. The server feeds it frames and
// sends what it gives out; the game thread publishes phases and takes keys. Not thread-safe: the
// Hub holds it under one lock, never across any network call.
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "phones/buzz_arbiter.h"
#include "phones/clock_sync.h"
#include "phones/code_guard.h"
#include "phones/hub.h"
#include "phones/message.h"
#include "phones/room_code.h"
#include "phones/seating.h"

namespace phones {

// A text frame for one phone, or for every phone that has joined (`to` 0).
struct Outgoing {
  ConnectionId to = 0;
  std::string text;
};

// The most keys the game has not taken yet: the PC's type-ahead buffer; beyond it they are
// dropped, as the keyboard's are.
inline constexpr std::size_t maxQueuedKeys = 15;
// A phone answers a ping every two seconds: one heard from not at all for this long is away,
// though its connection may stay open for minutes.
inline constexpr Clock::duration silentAfter = std::chrono::seconds(4);

class HubCore {
 public:
  HubCore(RoomKey room, std::function<std::string()> newToken);

  // Network side. A connection's address rations its typed codes; without one it shares the
  // allowance of every other connection without one.
  enum class Received {
    accepted,
    dropped,
    notAMessage,
    wrongCode,
    codeWait,     // this address gave wrong codes: its code was not looked at
    codesPaused,  // typed codes are refused for a while
    full,
    notJoined,
  };
  void connect(ConnectionId connection, std::string address);
  Received receive(ConnectionId connection, std::string_view frame, Clock::time_point now);
  void disconnect(ConnectionId connection);
  // The frame to send; a phone silent since silentAfter is away from now on, till it is heard.
  std::string ping(ConnectionId connection, Clock::time_point now);
  // When the open race can be decided, or keys held while it was judged go on to the gate; none
  // while nothing waits.
  std::optional<Clock::time_point> deadline() const;
  // Decides the race if its deadline has passed, and lets through what was held for it.
  void settle(Clock::time_point now);
  // When the press being judged is decided; none while no press is judged.
  std::optional<Clock::time_point> verdictDue() const { return race_.deadline(); }
  std::vector<Outgoing> takeOutgoing();
  bool takeWake();  // keys or seats changed since the last call

  // Game side.
  bool publish(const Phase& phase);  // true when the phones are to be told
  void takeKeys(std::vector<std::string>& keys);
  bool keepKeyboardBuzz(const std::string& key, Clock::time_point arrival);

  const RoomKey& room() const { return room_; }
  const std::string& roomCode() const { return room_.code; }
  void setRoom(RoomKey room);  // a new code and secret; the seats' tokens keep their seats
  bool typedCodesPaused(Clock::time_point now) const { return guard_.paused(now); }
  const Seating& seating() const { return seating_; }
  void restoreSeats(SeatTokens tokens) { seating_.restore(std::move(tokens)); }
  bool takeRoomChanged();             // the key or the seats' tokens changed since the last call
  std::array<Seat, 3> seats() const;  // a silent phone's seat as not connected
  void freeSeat(int seat);
  // A phone that has joined, or a viewer.
  bool joined(ConnectionId connection) const {
    return seating_.joined(connection) || viewing(connection);
  }
  bool viewing(ConnectionId connection) const { return viewers_.count(connection) != 0; }
  int viewers() const { return static_cast<int>(viewers_.size()); }

 private:
  Received handle(ConnectionId connection, std::string_view frame, Clock::time_point now);
  Received join(ConnectionId connection, const Message& message, Clock::time_point now);
  void heard(ConnectionId connection, Clock::time_point now);
  Received view(ConnectionId connection, const Message& message, Clock::time_point now);
  Received checkKey(ConnectionId connection, const std::string& code, Clock::time_point now);
  void buzz(int player, Clock::time_point pressed, Clock::time_point arrived);
  void key(int seat, const std::string& key, Clock::time_point arrived);
  void gate(int seat, const std::string& key);
  void release(Clock::time_point now);
  Clock::duration settleFor(int player) const;
  void push(const std::string& key);
  void reopenRace();
  bool dropBuzzDigits();
  void broadcastState();
  void tell(ConnectionId connection, std::string text);
  void tellSeat(ConnectionId connection);

  RoomKey room_;
  Seating seating_;
  CodeGuard guard_;
  std::map<ConnectionId, std::string> addresses_;
  bool roomChanged_ = false;
  std::set<ConnectionId> viewers_;
  std::map<ConnectionId, ClockSync> clocks_;
  std::map<ConnectionId, Clock::time_point> heard_;  // the last frame of each joined phone
  std::set<ConnectionId> silent_;
  Phase phase_;
  BuzzArbiter race_;
  std::map<int, ConnectionId> pressedBy_;  // the phones in the race, to tell the late ones
  std::vector<std::string> keys_;
  // Phones' keys that arrived while a press was judged: nothing overtakes the press, so they
  // reach the gate once it is decided, as far after the verdict as they came after the press
  // (`timed`), and keys after them wait behind them.
  struct Held {
    int seat = 0;
    std::string key;
    Clock::time_point at;  // the arrival; once timed, when it goes on to the gate
    bool timed = false;
  };
  std::deque<Held> held_;
  bool buzzTaken_ = false;  // the game took the race's digit since the phase last changed
  std::vector<Outgoing> outgoing_;
  bool wake_ = false;
};

}  // namespace phones
