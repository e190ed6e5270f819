#pragma once
// Who sits where. The first three phones with the right code get players 1-3 (or the seat they
// ask for, when free); each gets a token that seats it there again after a reload or a lost
// connection (and after a restart, when the hub keeps them). Phones after them watch, up to a
// limit. A seat is held by its token, connected or not, until the host frees it; a freed seat's
// token is ended for good: the phone that shows it again only watches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "phones/hub.h"

namespace phones {

using ConnectionId = std::uint64_t;

inline constexpr int seatCount = 3;
inline constexpr int maxSpectators = 16;
// Phones that watch and viewers (the big screen in a browser) together.
inline constexpr int maxWatching = 32;
inline constexpr std::size_t maxEndedTokens = 16;  // the newest are kept

// The tokens that seat phones, and those that never will again: what survives a restart.
struct SeatTokens {
  std::array<std::string, seatCount> seats;  // empty: free
  std::vector<std::string> ended;

  friend bool operator==(const SeatTokens&, const SeatTokens&) = default;
};

class Seating {
 public:
  // `newToken` makes a fresh secret token (tokenLength hex digits) each call.
  explicit Seating(std::function<std::string()> newToken) : newToken_(std::move(newToken)) {}

  struct Joined {
    int seat = 0;  // 1-3, or 0: watches
    std::string token;
    std::optional<ConnectionId> displaced;  // the older connection of this token, now watching
  };
  // nullopt: full (every seat held and the spectators, or they and the `viewers`, at their
  // limit), or already joined.
  std::optional<Joined> join(ConnectionId connection, int askedSeat, const std::string& token,
                             int viewers = 0);
  void leave(ConnectionId connection);
  // A watching phone takes a free seat (`askedSeat` when free, else the first) with a new token;
  // false when none is free.
  bool sit(ConnectionId connection, int askedSeat);
  // The phone there (if connected) watches from now on; its token seats it no more.
  void freeSeat(int seat);
  const SeatTokens& tokens() const { return tokens_; }
  void restore(SeatTokens tokens);  // before anyone joins
  // Whether `token` holds a seat now: it admits without the room's code.
  bool seats(const std::string& token) const;

  bool joined(ConnectionId connection) const { return phones_.count(connection) != 0; }
  int seatOf(ConnectionId connection) const;  // 0 when watching or not joined
  std::string tokenOf(ConnectionId connection) const;
  std::optional<ConnectionId> connectionAt(int seat) const;
  std::array<Seat, 3> seats() const;
  int spectators() const;
  std::size_t connected() const { return phones_.size(); }

 private:
  struct Phone {
    int seat = 0;
    std::string token;
  };
  int seatFor(int askedSeat) const;  // the asked seat when free, else the first free, else 0

  std::function<std::string()> newToken_;
  bool ended(const std::string& token) const;
  std::map<ConnectionId, Phone> phones_;
  SeatTokens tokens_;
};

}  // namespace phones
