/*
 * Keeps waiting connections in order of arrival, with a count per address that enter and leave
 * change together. A newcomer gets its ticket only once there is room, if need be after
 * sendAwayOldest has made some.
 */
#include "phones/door.h"

#include <algorithm>
#include <utility>

namespace phones {

std::size_t Door::waiting(const std::string& address) const {
  auto count = perAddress_.find(address);
  return count == perAddress_.end() ? 0 : count->second;
}

std::optional<Door::Ticket> Door::enter(const std::string& address,
                                        std::function<void()> sendAway) {
  const std::size_t mine = waiting(address);
  if (mine >= perAddress) {
    sendAwayOldest(address);  // most likely a browser's idle connection; at worst its own
  } else if (waiting_.size() >= inAll) {
    auto most = std::max_element(perAddress_.begin(), perAddress_.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    // If the largest holder has 5, a newcomer whose address holds 3 gets in, and one whose address
    // holds 4 is refused.
    if (most->second <= mine + 1) return std::nullopt;  // a fair share each already
    sendAwayOldest(most->first);
  }
  waiting_.push_back({next_, address, std::move(sendAway)});
  ++perAddress_[address];
  return next_++;
}

void Door::sendAwayOldest(const std::string& address) {
  auto oldest = std::find_if(waiting_.begin(), waiting_.end(),
                             [&](const Waiting& w) { return w.address == address; });
  // Moved out first because leave destroys the entry. The callback runs last, so if it calls leave
  // itself, the ticket is already gone and nothing is counted twice.
  std::function<void()> away = std::move(oldest->sendAway);
  leave(oldest->ticket);
  if (away) away();
}

void Door::redirect(Ticket ticket, std::function<void()> sendAway) {
  for (Waiting& w : waiting_)
    if (w.ticket == ticket) w.sendAway = std::move(sendAway);
}

void Door::leave(Ticket ticket) {
  auto gone = std::find_if(waiting_.begin(), waiting_.end(),
                           [ticket](const Waiting& w) { return w.ticket == ticket; });
  if (gone == waiting_.end()) return;
  // Dropping an address at zero keeps the map to those with a connection waiting.
  if (--perAddress_[gone->address] == 0) perAddress_.erase(gone->address);
  waiting_.erase(gone);
}

}  // namespace phones
