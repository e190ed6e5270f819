#pragma once
// The connections that have not joined yet: an HTTP request for the page, or a WebSocket before
// its join. They cost the hub a descriptor each and prove nothing, so an address may hold only a
// few (a newcomer beyond them sends away that address's oldest, mostly a browser's idle one), and
// all of them together only so many; when that is full, a newcomer sends away the oldest of
// whichever address holds the most, so that a crowd of addresses cannot keep a new phone out.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>

namespace phones {

class Door {
 public:
  static constexpr std::size_t perAddress = 8;
  static constexpr std::size_t inAll = 64;

  using Ticket = std::uint64_t;
  // A ticket while the connection waits at the door, or nullopt: refused. `sendAway` closes the
  // connection when a newcomer needs its place; it may call leave.
  std::optional<Ticket> enter(const std::string& address, std::function<void()> sendAway);
  void leave(Ticket ticket);  // joined or gone; a ticket already gone is no matter
  void redirect(Ticket ticket, std::function<void()> sendAway);  // another now holds the place
  std::size_t waiting() const { return waiting_.size(); }
  std::size_t waiting(const std::string& address) const;

 private:
  void sendAwayOldest(const std::string& address);
  struct Waiting {
    Ticket ticket;
    std::string address;
    std::function<void()> sendAway;
  };
  std::list<Waiting> waiting_;  // oldest first
  std::map<std::string, std::size_t> perAddress_;
  Ticket next_ = 1;
};

}  // namespace phones
