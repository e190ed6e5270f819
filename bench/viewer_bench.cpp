// The big screen in a browser over a link of 3 +- 1 ms each way (a network namespace for the real
// program and one for headless chromium, bench/viewer_bench.js): how long from the host's present
// to the viewer's canvas, what a viewer is sent a second in the reveal and at the menu, how close
// its tones start to the speaker's, and what its tab costs at the menu against a blank tab.
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net_lab.h"
#include "pty_terminal.h"
#include "report.h"

namespace {

using namespace std::chrono_literals;

const std::map<std::string, double> goals = {
    {"present to canvas, p95", 50},
    {"bytes a second to a viewer in the reveal", 1024},
    {"tone start against the speaker's, after the offset (most)", 10},
};

// The viewer's page for the room on the join screen: its address ("http://A.B.C.D:PORT/") and
// its code ("de code in: ABCD"), read by hand, since std::regex warns under the sanitizers.
std::optional<std::string> viewerUrlIn(const std::string& screen) {
  std::size_t start = screen.find("http://");
  if (start == std::string::npos) return std::nullopt;
  std::size_t end = screen.find_first_not_of("0123456789.:", start + 7);
  if (end == std::string::npos || screen[end] != '/' || end == start + 7) return std::nullopt;
  const std::string label = "de code in: ";
  std::size_t at = screen.find(label);
  if (at == std::string::npos || at + label.size() + 4 > screen.size()) return std::nullopt;
  std::string code = screen.substr(at + label.size(), 4);
  for (char c : code)
    if (c < 'A' || c > 'Z') return std::nullopt;
  return screen.substr(start, end + 1 - start) + "scherm/" + code;
}

void viewerOverALink() {
  if (auto why = phones::NetLab::unavailable()) return unmeasured("the viewer over a link", *why);
  phones::NetLab lab({"3+1U"});
  std::unique_ptr<PtyTerminal> program;
  lab.inNamespace(0,
                  [&] {
                    program = std::make_unique<PtyTerminal>(Launch{
                        .arguments = {"--terminal", "--phones=0",
                                      std::string("--phones-bind=") + phones::NetLab::hubAddress}});
                  })
      .join();
  if (!program->waitForText("SPELEN MET TELEFOONS"))
    return unmeasured("the viewer", "no join screen");
  std::optional<std::string> url = viewerUrlIn(program->screen());
  if (!url) return unmeasured("the viewer", "no address on the join screen");

  // The browser on the far side says where it is; the program's keys go from here, where its
  // output is taken in all along.
  std::atomic<int> stage{0};
  std::vector<std::string> lines;
  std::thread viewer = lab.inNamespace(1, [&] {
    std::string command = "node '" LH_SOURCE_DIR "/bench/viewer_bench.js' '" + *url + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    char line[256];
    while (out && std::fgets(line, sizeof line, out.get())) {
      std::string text(line);
      if (text == "ready\n")
        stage = 1;
      else if (text == "menu\n")
        stage = 2;
      else
        lines.push_back(text);
    }
    stage = 3;
  });
  for (int done = 0; stage < 3;) {
    program->settle(10ms);
    if (stage == 1 && done == 0) {
      program->send("\r");
      done = 1;
    } else if (stage == 2 && done == 1) {
      program->send("1");
      program->settle(300ms);
      program->send("1");
      done = 2;
    }
  }
  viewer.join();
  int figures = 0;
  for (const std::string& text : lines) {
    char what[128], unit[16];
    double value = 0;
    if (std::sscanf(text.c_str(), "%127[^\t]\t%lf\t%15s", what, &value, unit) != 3) continue;
    auto goal = goals.find(what);
    if (goal != goals.end())
      figure(what, value, unit, goal->second);
    else
      reading(what, value, unit);
    ++figures;
  }
  if (figures == 0) unmeasured("the viewer", "needs chromium and npm ci in tests/web");
  program->send("\x1bj");
  program->settle(300ms);
  program->send("9");
  program->waitForExit();
}

const RegisterBenchmark viewer("viewer: the big screen over a 3 +- 1 ms link", viewerOverALink);

}  // namespace
