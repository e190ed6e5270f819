// Which interface carries the default route, from the kernel's routing table.
#include <gtest/gtest.h>

#include "phones/net_address.h"

namespace phones {
namespace {

TEST(NetAddress, TheDefaultRouteWithTheLowestMetricAndOnlyAnUpOne) {
  const char* heading =
      "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  EXPECT_EQ(defaultRouteInterface(heading), std::nullopt);
  EXPECT_EQ(defaultRouteInterface(std::string(heading) +
                                  "eth0\t0010A8C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"),
            std::nullopt);  // a network, not the default route
  EXPECT_EQ(defaultRouteInterface(std::string(heading) +
                                  "wlan0\t00000000\t0100A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                  "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                  "tun0\t00000000\t00000000\t0000\t0\t0\t1\t00000000\t0\t0\t0\n"
                                  "broken line\n"),
            "eth0");
}

// Browsers leave HTTP's own port out of Host and Origin: a hub on port 80 that asked for it would
// refuse every phone.
TEST(NetAddress, TheHostAsABrowserWritesIt) {
  EXPECT_EQ(hostOf("192.168.1.20", 8021), "192.168.1.20:8021");
  EXPECT_EQ(hostOf("192.168.1.20", 80), "192.168.1.20");
  EXPECT_EQ(hostOf("10.0.0.7", 8080), "10.0.0.7:8080");
}

}  // namespace
}  // namespace phones
