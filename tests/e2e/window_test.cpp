// The program in its own window on a virtual X display: the screen read back from the window's
// pixels cell by cell, the keys of a game, the ways it ends, the refusal without a display, the
// monochrome display, full screen, sizes no screen has, a stop from outside; the pictures on each
// way of drawing them (into the window's own pixels, as without a graphics card, and OpenGL).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "audio_capture.h"
#include "console/cp437.h"
#include "game_places.h"
#include "pty_terminal.h"
#include "window_program.h"

namespace {

const VirtualDisplay& display() {
  static const VirtualDisplay xvfb;
  return xvfb;
}

// The terminal's palette numbers (ANSI order) as the PC's, and its own colours as grey on black.
int cgaOf(int ansiNumber, int ownColour) {
  constexpr int fromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansiNumber < 0) return ownColour;
  return fromAnsi[ansiNumber & 7] + (ansiNumber & 8);
}

int cp437Of(const std::string& utf8) {
  char32_t c = 0;
  for (unsigned char byte : utf8)
    c = byte < 0x80             ? byte
        : (byte & 0xC0) == 0xC0 ? byte & (0x7F >> __builtin_clz(~(byte << 24)))
                                : c << 6 | (byte & 0x3F);
  return unicodeToCp437(c);
}

// Every cell of the window against the same screen on a terminal.
testing::AssertionResult sameCells(const ShownScreen& window, const PtyTerminal& terminal) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      Cell cell = terminal.cell(row, column);
      int code = cp437Of(cell.text);
      ShownCell expected = asShown(static_cast<std::uint8_t>(code < 0 ? '?' : code),
                                   cgaOf(cell.foreground, 7), cgaOf(cell.background, 0));
      const ShownCell& shown = window.cell(row, column);
      if (shown != expected)
        return testing::AssertionFailure()
               << "cell " << row << "," << column << " shows code " << int(shown.code) << " in "
               << shown.foreground << " on " << shown.background << ", the terminal's \""
               << cell.text << "\" reads as " << int(expected.code) << " in " << expected.foreground
               << " on " << expected.background;
    }
  return testing::AssertionSuccess();
}

// A display name that no X server answers: no socket and no lock of that number.
std::string unreachableDisplay() {
  for (int number = 500;; ++number) {
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    struct stat status;
    if (stat(socket.c_str(), &status) != 0 && stat(lock.c_str(), &status) != 0)
      return ":" + std::to_string(number);
  }
}

testing::AssertionResult oneLineOfOurOwn(const std::string& errors) {
  if (errors.rfind("letterhutsels: ", 0) == 0 && errors.find('\n') == errors.size() - 1)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "stderr held \"" << errors << "\"";
}

bool waitForMenu(WindowProgram& program) {
  return program.waitForWindow() && program.waitForTextAt(20, 30, menuPrompt) &&
         program.waitForTextAt(24, 79, "░");
}

bool loadsOpenGl(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/libGL") != std::string::npos || line.find("/libLLVM") != std::string::npos)
      return true;
  return false;
}

// A way of drawing the window: the one it chooses on a display without direct rendering (Xvfb),
// or OpenGL asked for by name.
struct DrawingPath {
  const char* name;
  std::vector<std::string> environment;
  bool openGl;
};

std::string pathName(const testing::TestParamInfo<DrawingPath>& info) {
  return info.param.name;
}

class WindowDrawn : public testing::TestWithParam<DrawingPath> {
 protected:
  void SetUp() override { ASSERT_FALSE(display().name().empty()) << "Xvfb did not start"; }
  WindowLaunch launch(std::vector<std::string> more = {}) const {
    WindowLaunch launch{.environment = GetParam().environment};
    launch.environment.insert(launch.environment.end(), more.begin(), more.end());
    return launch;
  }
};

}  // namespace

TEST_P(WindowDrawn, ShowsTheTitleScreenAndMenuCellForCellAsTheDisplayMemoryHoldsThem) {
  PtyTerminal terminal;
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, menuPrompt));
  ASSERT_TRUE(terminal.waitForTextAt(24, 79, "░"));
  WindowProgram program(display(), launch());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  EXPECT_TRUE(sameCells(program.lastScreen(), terminal)) << program.lastScreenText();
  // What the title screen is made of, read from the pixels alone.
  const ShownScreen& screen = program.lastScreen();
  EXPECT_EQ(screen.text(2, 1, 8), "░░░╔════");
  EXPECT_EQ(screen.cell(2, 4), (ShownCell{true, 0xC9, 15, 4}));   // white on red
  EXPECT_EQ(screen.cell(12, 40), (ShownCell{true, ' ', -1, 1}));  // the menu's blue
  EXPECT_EQ(screen.cell(25, 80), (ShownCell{true, ' ', -1, 0}));
  EXPECT_EQ(screen.text(15, 31, 23), "1. Letterhutsels spelen");
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}

TEST_P(WindowDrawn, OneThenTwoStartATwoPlayerGameAndEscapeThenJReturnsToTheMenu) {
  WindowProgram program(display(), launch());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  program.pressKeys("1");
  ASSERT_TRUE(program.waitForTextAt(20, 30, countPrompt)) << program.lastScreenText();
  program.pressKeys("2");
  ASSERT_TRUE(program.waitForTextAt(23, 68, "30")) << program.lastScreenText();
  const ShownScreen& round = program.lastScreen();
  EXPECT_EQ(round.text(2, 35, 9), "Woord : 1");
  EXPECT_EQ(round.text(19, 61, 16), "Speler 2 ....  0");
  EXPECT_EQ(round.text(21, 19, 24), "Speler 2: [2] of [ENTER]");
  EXPECT_EQ(round.text(22, 19, 22), std::string(22, ' '));  // no third player

  program.pressKeys("Escape");
  ASSERT_TRUE(program.waitForTextAt(13, 27, dialogQuestion)) << program.lastScreenText();
  program.typeText("j");
  ASSERT_TRUE(program.waitForTextAt(20, 30, menuPrompt)) << program.lastScreenText();
  EXPECT_TRUE(program.waitForTextAt(2, 4, "╔═══"));
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
  EXPECT_EQ(program.errors(), "");
}

TEST(Window, ClosingTheWindowEndsTheProgramWithStatusZero) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  WindowProgram program(display());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  ASSERT_TRUE(program.closeWindow());
  EXPECT_EQ(program.waitForExit(2s), 0);
}

// The window's game sounds through the same speaker as the terminal's.
TEST(Window, AnInvalidKeyAtTheMenuPlaysTheErrorBeep) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  AudioCapture capture;
  WindowProgram program(display(), {.environment = capture.environment()});
  // The device opens as the program starts and rests after a second of silence, which a slow build
  // on a busy machine may spend before the menu stands: it is seen open from the start, and the
  // beep opens it again.
  auto deadline = std::chrono::steady_clock::now() + WindowProgram::defaultTimeout;
  while (!capture.deviceOpen(program.pid()) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(capture.deviceOpen(program.pid())) << "the device did not open";
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  program.typeText("x");
  std::this_thread::sleep_for(300ms);
  program.pressKeys("9");
  ASSERT_EQ(program.waitForExit(), 0);

  std::vector<HeardTone> tones = tonesIn(capture.samples());
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].hz, 200, 2);
  EXPECT_NEAR(tones[0].seconds, 2 / 18.2065, 0.001);  // two ticks
}

// Started from the desktop's menu: no terminal on stdin, no argument, a display: the window.
TEST(Window, OpensWithoutArgumentsWhenStartedAwayFromATerminal) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  WindowProgram program(display(), {.arguments = {}});
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  EXPECT_TRUE(program.closeWindow());
  EXPECT_EQ(program.waitForExit(2s), 0);
}

// No display set, or one that nobody answers (a stale DISPLAY after ssh -X): SDL would draw off
// the screen, where nobody sees the window, and wait there for ever.
TEST(Window, WithoutAReachableDisplayRefusesInOneLineWithStatusOne) {
  for (const WindowLaunch& launch :
       {WindowLaunch{.withDisplay = false},
        WindowLaunch{.environment = {"DISPLAY=" + unreachableDisplay()}},
        WindowLaunch{.environment = {"DISPLAY=" + unreachableDisplay(), "SDL_AUDIODRIVER=alsa"}},
        WindowLaunch{.environment = {"DISPLAY=" + unreachableDisplay(), "SDL_VIDEODRIVER=x11"}}}) {
    WindowProgram program(display(), launch);
    EXPECT_EQ(program.waitForExit(), 1) << launch.environment.front();
    EXPECT_TRUE(oneLineOfOurOwn(program.errors())) << launch.environment.front();
  }
  EXPECT_TRUE(display().windowsNamed("Letterhutsels").empty());
}

// Drawing off the screen is there for whoever asks for it by name.
TEST(Window, TheOffscreenAndDummyDriversRunWhenTheyAreAskedFor) {
  for (std::string driver : {"offscreen", "dummy"}) {
    WindowProgram program(display(), {.environment = {"DISPLAY=" + unreachableDisplay(),
                                                      "SDL_VIDEODRIVER=" + driver}});
    EXPECT_EQ(program.waitForExit(1s), std::nullopt) << driver << ": " << program.errors();
  }
}

// What the libraries say (no sound server, no XDG_RUNTIME_DIR: ALSA's lines) does not reach the
// terminal the window was started from.
TEST(Window, LibrariesSayNothingOnTheTerminal) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  WindowProgram program(display(), {.environment = {"SDL_AUDIODRIVER=alsa"}});
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
  EXPECT_EQ(program.errors(), "");
}

// NO_COLOR: the monochrome display, as a monochrome monitor shows its attributes.
TEST_P(WindowDrawn, NoColorShowsTheMonochromeDisplay) {
  WindowProgram program(display(), launch({"NO_COLOR=1"}));
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  const ShownScreen& screen = program.lastScreen();
  EXPECT_EQ(screen.cell(2, 4), (ShownCell{true, 0xC9, 15, 0}));   // intense on black
  EXPECT_EQ(screen.cell(12, 40), (ShownCell{true, ' ', -1, 0}));  // no blue
  EXPECT_EQ(screen.cell(20, 30), (ShownCell{true, 'K', 15, 0}));
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}

// Without a graphics card OpenGL would load LLVM and a thread for each core to draw 720 x 400.
TEST_P(WindowDrawn, LoadsOpenGlOnlyWhereItIsAskedFor) {
  WindowProgram program(display(), launch());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  EXPECT_EQ(loadsOpenGl(program.pid()), GetParam().openGl);
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}

// On an X server without a window manager (a kiosk) nobody makes the window cover the screen: it
// does so itself, and goes back to its place.
TEST_P(WindowDrawn, FullScreenAndBackShowTheWholePictureWithoutAWindowManager) {
  WindowProgram program(display(), launch());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  auto windowed = program.place();
  ASSERT_TRUE(windowed);
  program.pressKeys("F11");
  std::optional<Area> place;
  for (int i = 0; i < 100 && (place = program.place()) == windowed; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(place, (Area{0, 0, 1280, 1024}));
  EXPECT_TRUE(program.waitForTextAt(20, 30, menuPrompt)) << program.lastScreenText();
  EXPECT_TRUE(program.waitForTextAt(2, 1, "░░░╔════")) << program.lastScreenText();
  EXPECT_TRUE(program.waitForTextAt(24, 79, "░")) << program.lastScreenText();

  program.pressKeys("F11");
  for (int i = 0; i < 100 && (place = program.place()) != windowed; ++i)
    std::this_thread::sleep_for(20ms);
  EXPECT_EQ(place, windowed);
  EXPECT_TRUE(program.waitForTextAt(2, 1, "░░░╔════")) << program.lastScreenText();
  EXPECT_TRUE(program.waitForTextAt(24, 79, "░")) << program.lastScreenText();
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}

// X takes windows up to 32767 pixels a side; OpenGL's buffers at that size end in libxcb's abort.
TEST_P(WindowDrawn, KeepsItsLastPictureAtASizeNoScreenHas) {
  WindowProgram program(display(), launch());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  auto windowed = program.place();
  ASSERT_TRUE(windowed);
  program.resize(32767, 32767);
  EXPECT_EQ(program.waitForExit(1500ms), std::nullopt) << program.errors();
  program.resize(windowed->width, windowed->height);
  EXPECT_TRUE(program.waitForTextAt(2, 1, "░░░╔════")) << program.lastScreenText();
  EXPECT_TRUE(program.waitForTextAt(20, 30, menuPrompt)) << program.lastScreenText();
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowDrawn,
                         testing::Values(DrawingPath{"AsItChooses", {}, false},
                                         DrawingPath{"OpenGl", {"SDL_RENDER_DRIVER=opengl"}, true}),
                         pathName);

// A stop from outside (a debugger, kill -STOP, Ctrl-Z in the terminal it came from): the 25 s of
// the answer field run on from where they stood, as much later as the stop lasted.
TEST(Window, TheAnswerTimeStandsStillWhileTheProcessIsStopped) {
  ASSERT_FALSE(display().name().empty()) << "Xvfb did not start";
  constexpr auto stop = 4s;
  WindowProgram program(display());
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  program.pressKeys("1");
  ASSERT_TRUE(program.waitForTextAt(20, 30, countPrompt)) << program.lastScreenText();
  program.pressKeys("1");
  ASSERT_TRUE(program.waitForTextAt(23, 68, "30")) << program.lastScreenText();
  program.pressKeys("1");
  ASSERT_TRUE(program.waitForTextAt(19, 26, "Speler 1")) << program.lastScreenText();
  auto opened = std::chrono::steady_clock::now();
  kill(program.pid(), SIGSTOP);
  std::this_thread::sleep_for(stop);
  kill(program.pid(), SIGCONT);

  std::this_thread::sleep_until(opened + 26s);  // a second after the time was up without the stop
  auto screen = program.screen();
  ASSERT_TRUE(screen);
  EXPECT_NE(screen->text(23, 23, 13), "UW TIJD IS OM") << "the time ran on while it stood still";
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      opened + 25s + stop + 3s - std::chrono::steady_clock::now());
  EXPECT_TRUE(program.waitForTextAt(23, 23, "UW TIJD IS OM", left)) << program.lastScreenText();
  ASSERT_TRUE(program.closeWindow());
  EXPECT_EQ(program.waitForExit(2s), 0);
}

// The X server goes away under the window: one line of ours, not Xlib's, and status 1.
TEST(Window, ALostDisplayEndsTheProgramInOneLineWithStatusOne) {
  auto lost = std::make_unique<VirtualDisplay>();
  ASSERT_FALSE(lost->name().empty()) << "Xvfb did not start";
  WindowProgram program(*lost);
  ASSERT_TRUE(waitForMenu(program)) << program.lastScreenText();
  lost.reset();
  EXPECT_EQ(program.waitForExit(), 1);
  EXPECT_TRUE(oneLineOfOurOwn(program.errors()));
}
