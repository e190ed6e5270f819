// The web page in headless chromium (tests/web/bench.js): the site's size, the time from page load
// to a complete menu (from the network and from the service worker), and the CPU that the tab and
// the whole browser use at the menu and in the answer field, the latter also beside a blank tab's
// and beside a page that does nothing but blink one cell as the cursor does: the least a blink
// costs in this browser.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "report.h"

namespace {

// What each figure should stay within.
const std::map<std::string, double> goals = {
    {"site size", 1024},
    {"site size, gzipped", 256},
    {"page load to a complete menu (median)", 1000},
    {"page load to a complete menu, from the service worker (median)", 1000},
    {"tab CPU at the menu, silent", 1},
    {"tab CPU at the menu, sound on", 1},
    {"tab CPU in the answer field, cursor blinking", 1},
    {"browser CPU at the menu, silent", 2},
    {"browser CPU at the menu, sound on", 2},
    {"browser CPU in the answer field, cursor blinking", 2},
    {"tab CPU of a blank tab", 1},
    {"browser CPU of a blank tab", 2},
    {"tab CPU of a page that only blinks one cell", 1},
    {"browser CPU of a page that only blinks one cell", 2},
    {"tab CPU in the answer field / a blank tab", 1.5},
    {"tab CPU in the answer field / a page that only blinks one cell", 1.5},
    {"browser CPU in the answer field / with a blank tab", 1.5},
};

void measureWebPage() {
  std::string command =
      "LH_MENU_SCREEN='" LH_MENU_SCREEN "' LH_FONT_PSF='" LH_FONT_PSF
      "' LH_WEB_SITE='" LH_SOURCE_DIR "/build-web' node '" LH_SOURCE_DIR "/tests/web/bench.js'";
  std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
  char what[128], unit[16];
  double value = 0;
  int figures = 0;
  while (out && std::fscanf(out.get(), " %127[^\t]\t%lf\t%15s", what, &value, unit) == 3) {
    auto goal = goals.find(what);
    if (goal == goals.end()) continue;
    figure(what, value, unit, goal->second);
    ++figures;
  }
  int status = out ? pclose(out.release()) : -1;
  if (figures == 0 || status != 0)
    unmeasured("the web page", "needs make web, chromium and npm ci in tests/web (exit " +
                                   std::to_string(status) + ")");
}

const RegisterBenchmark web("web page", measureWebPage);

}  // namespace
