#include "phones/seating.h"

#include <algorithm>
#include <utility>

namespace phones {

std::optional<Seating::Joined> Seating::join(ConnectionId connection, int askedSeat,
                                             const std::string& token, int viewers) {
  if (joined(connection)) return std::nullopt;
  Joined result;
  for (int seat = 1; seat <= seatCount && !token.empty(); ++seat)
    if (tokens_.seats[seat - 1] == token) result.seat = seat;
  const bool roomToWatch = spectators() < maxSpectators && spectators() + viewers < maxWatching;
  if (ended(token)) {
    if (!roomToWatch) return std::nullopt;
    result.token = token;  // a fresh one would seat it again
  } else if (result.seat != 0) {
    result.token = token;
    result.displaced = connectionAt(result.seat);
    if (result.displaced) phones_[*result.displaced].seat = 0;
  } else {
    result.seat = seatFor(askedSeat);
    if (result.seat == 0 && !roomToWatch) return std::nullopt;
    result.token = newToken_();
    if (result.seat != 0) tokens_.seats[result.seat - 1] = result.token;
  }
  phones_[connection] = {result.seat, result.token};
  return result;
}

bool Seating::sit(ConnectionId connection, int askedSeat) {
  auto phone = phones_.find(connection);
  if (phone == phones_.end() || phone->second.seat != 0) return false;
  if (ended(phone->second.token)) return false;  // the host sent it away: it only watches
  int seat = seatFor(askedSeat);
  if (seat == 0) return false;
  // Not the token it watched with: a phone displaced from a seat still holds that seat's.
  phone->second = {seat, newToken_()};
  tokens_.seats[seat - 1] = phone->second.token;
  return true;
}

int Seating::seatFor(int askedSeat) const {
  auto isFree = [&](int seat) { return tokens_.seats[seat - 1].empty(); };
  if (askedSeat >= 1 && askedSeat <= seatCount && isFree(askedSeat)) return askedSeat;
  for (int seat = 1; seat <= seatCount; ++seat)
    if (isFree(seat)) return seat;
  return 0;
}

void Seating::leave(ConnectionId connection) {
  phones_.erase(connection);
}

void Seating::freeSeat(int seat) {
  if (seat < 1 || seat > seatCount) return;
  if (auto connection = connectionAt(seat)) phones_[*connection].seat = 0;
  std::string& token = tokens_.seats[seat - 1];
  if (token.empty()) return;
  tokens_.ended.push_back(std::exchange(token, {}));
  if (tokens_.ended.size() > maxEndedTokens) tokens_.ended.erase(tokens_.ended.begin());
}

void Seating::restore(SeatTokens tokens) {
  tokens_ = std::move(tokens);
}

bool Seating::seats(const std::string& token) const {
  if (token.empty()) return false;
  for (const std::string& seat : tokens_.seats)
    if (seat == token) return true;
  return false;
}

bool Seating::ended(const std::string& token) const {
  return !token.empty() &&
         std::find(tokens_.ended.begin(), tokens_.ended.end(), token) != tokens_.ended.end();
}

int Seating::seatOf(ConnectionId connection) const {
  auto phone = phones_.find(connection);
  return phone == phones_.end() ? 0 : phone->second.seat;
}

std::string Seating::tokenOf(ConnectionId connection) const {
  auto phone = phones_.find(connection);
  return phone == phones_.end() ? std::string() : phone->second.token;
}

std::optional<ConnectionId> Seating::connectionAt(int seat) const {
  for (const auto& [connection, phone] : phones_)
    if (phone.seat == seat) return connection;
  return std::nullopt;
}

std::array<Seat, 3> Seating::seats() const {
  std::array<Seat, 3> result{};
  for (int seat = 1; seat <= seatCount; ++seat)
    result[seat - 1] = {!tokens_.seats[seat - 1].empty(), connectionAt(seat).has_value()};
  return result;
}

int Seating::spectators() const {
  int count = 0;
  for (const auto& entry : phones_) count += entry.second.seat == 0;
  return count;
}

}  // namespace phones
