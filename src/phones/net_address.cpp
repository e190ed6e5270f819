#include "phones/net_address.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/route.h>
#include <netinet/in.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace phones {

std::optional<std::string> defaultRouteInterface(std::string_view routeTable) {
  std::istringstream lines{std::string(routeTable)};
  std::string line;
  std::getline(lines, line);  // the heading
  std::optional<std::string> best;
  long bestMetric = 0;
  while (std::getline(lines, line)) {
    std::istringstream field(line);
    std::string name, destination, gateway, flags, refs, use, metric, mask;
    if (!(field >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask))
      continue;
    const unsigned long up = std::strtoul(flags.c_str(), nullptr, 16) & RTF_UP;
    if (destination != "00000000" || mask != "00000000" || !up) continue;
    long m = std::strtol(metric.c_str(), nullptr, 10);
    if (!best || m < bestMetric) {
      best = name;
      bestMetric = m;
    }
  }
  return best;
}

std::string defaultRouteAddress() {
  std::ifstream file("/proc/net/route");
  std::stringstream table;
  table << file.rdbuf();
  auto name = defaultRouteInterface(table.str());
  if (!name)
    throw std::runtime_error(
        "geen netwerk voor de telefoons (geen standaardroute); kies een adres met --phones-bind=");
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) throw std::runtime_error("de netwerkadressen zijn niet te lezen");
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owner(list, freeifaddrs);
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || *name != a->ifa_name) continue;
    char text[INET_ADDRSTRLEN] = {};
    auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return text;
  }
  throw std::runtime_error("het netwerk " + *name +
                           " heeft geen IPv4-adres; kies een adres met --phones-bind=");
}

std::string hostOf(std::string_view address, unsigned short port) {
  std::string host(address);
  if (port != 80) host += ":" + std::to_string(port);
  return host;
}

}  // namespace phones
