#pragma once
// The address phones on the same network reach this machine at: the IPv4 address of the
// interface that carries the default route.
#include <optional>
#include <string>
#include <string_view>

namespace phones {

// The interface of the default route with the lowest metric in a /proc/net/route table.
std::optional<std::string> defaultRouteInterface(std::string_view routeTable);

// The address of that interface now; throws std::runtime_error, in one line a player can act on,
// when there is none.
std::string defaultRouteAddress();

// "ADDRESS:PORT", as a browser writes the hub's host in Host, Origin and the join address: without
// the port when it is HTTP's own, 80, which a browser leaves out.
std::string hostOf(std::string_view address, unsigned short port);

}  // namespace phones
