// The terminal maps only the libraries it uses: none of SDL's, X11's or Wayland's, which only the
// window needs, libqrencode only with the phones, and the sound server's only once the speaker
// has found room for it.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pty_terminal.h"
#include "pulse_server.h"

namespace {

// The file names of the shared objects the process has mapped.
std::vector<std::string> mappedLibraries(pid_t pid) {
  std::vector<std::string> libraries;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    std::size_t slash = line.rfind('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
      libraries.push_back(line.substr(slash + 1));
  }
  return libraries;
}

bool mapsAny(const std::vector<std::string>& libraries, const std::string& prefix) {
  for (const std::string& library : libraries)
    if (library.starts_with(prefix)) return true;
  return false;
}

// The window's own: SDL and what it alone pulls in. (libX11 and libxcb come with libpulse.)
const char* const windowOnly[] = {
    "libSDL2",  "libXext", "libXcursor", "libXi",     "libXrandr",    "libXss",       "libwayland",
    "libdecor", "libdrm",  "libgbm",     "libasound", "libxkbcommon", "libsamplerate"};

void expectNoneOf(const std::vector<std::string>& libraries,
                  const std::vector<std::string>& prefixes) {
  for (const std::string& prefix : prefixes) EXPECT_FALSE(mapsAny(libraries, prefix)) << prefix;
}

const std::vector<std::string> phonesHere = {"--phones=0", "--phones-bind=127.0.0.1"};

void startGame(PtyTerminal& terminal, bool phones) {
  if (phones) {
    ASSERT_TRUE(terminal.waitForText("SPELEN MET TELEFOONS")) << terminal.screen();
    terminal.send("\r");
  }
  ASSERT_TRUE(terminal.waitForText("Kies een mogelijkheid")) << terminal.screen();
}

}  // namespace

// Where the speaker finds no room for a sound system, the program maps its own libraries alone.
TEST(Libraries, TheSilentTerminalMapsNoSoundWindowOrQrCodeLibrary) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than the limit";
#endif
  PtyTerminal terminal({.limits = {{RLIMIT_AS, rlim_t{160} << 20}}});
  startGame(terminal, false);
  terminal.settle(300ms);  // the speaker's keeper has given up by now
  std::vector<std::string> libraries = mappedLibraries(terminal.pid());
  EXPECT_TRUE(mapsAny(libraries, "libncursesw.so")) << "the maps read are the program's";
  expectNoneOf(libraries, {"libSDL2", "libX11", "libxcb", "libwayland", "libpulse", "libqrencode"});
  terminal.send("9");
  EXPECT_EQ(terminal.waitForExit(), 0);
}

// With a sound server: its library once the speaker has connected, and still nothing of the
// window's; libqrencode only with the phones.
TEST(Libraries, TheSoundingTerminalMapsTheSoundServersLibraryAndNothingOfTheWindows) {
  PulseServer server;
  ASSERT_TRUE(server.running()) << server.log();
  for (bool phones : {false, true}) {
    SCOPED_TRACE(phones ? "with phones" : "the game alone");
    std::vector<std::string> environment = server.environment();
    environment.push_back("SDL_AUDIODRIVER=");  // the speaker's own choice: the sound server
    PtyTerminal terminal({.environment = environment,
                          .arguments = phones ? phonesHere : std::vector<std::string>{}});
    startGame(terminal, phones);
    ASSERT_TRUE(terminal.waitFor([&] { return server.hasClient("LETTERHUTSELS"); }))
        << "the speaker did not connect";
    std::vector<std::string> libraries = mappedLibraries(terminal.pid());
    EXPECT_TRUE(mapsAny(libraries, "libpulse.so"));
    EXPECT_EQ(mapsAny(libraries, "libqrencode.so"), phones);
    expectNoneOf(libraries, {std::begin(windowOnly), std::end(windowOnly)});
    terminal.send("9");
    EXPECT_EQ(terminal.waitForExit(), 0);
  }
}
