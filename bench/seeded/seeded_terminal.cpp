// letterhutsels on the terminal with the random generator's seed given instead of the time of
// day's, so that a benchmark sees the same words and arrangements in every run:
//   seeded_terminal SEED
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/speaker/speaker.h"
#include "platform/terminal/terminal_backend.h"
#include "shell/program_run.h"

namespace {

class SeededTerminal : public TerminalBackend {
 public:
  SeededTerminal(ToneSink& speaker, std::uint32_t seed) : TerminalBackend(speaker), seed_(seed) {}
  std::uint32_t clockSeed() override { return seed_; }

 private:
  std::uint32_t seed_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: seeded_terminal SEED\n", stderr);
    return 2;
  }
  Speaker speaker;
  SeededTerminal terminal(speaker, static_cast<std::uint32_t>(std::stoul(argv[1])));
  if (auto refusal = terminal.open()) {
    std::fprintf(stderr, "seeded_terminal: %s\n", refusal->c_str());
    return 1;
  }
  return runProgram(terminal);
}
