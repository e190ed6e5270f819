// The phones' panel beside the game, as a player sees it: in a terminal of 114 columns the game's
// 80 x 25 cells stand as they would alone, the code beside them; a window opens at 16:9, where the
// panel's code reads as the join address with the room's secret; a port in use is said on the
// screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>

#include "join_card.h"
#include "pty_terminal.h"
#include "qr_scan.h"
#include "window_program.h"

namespace {

const std::vector<std::string> phonesHere = {"--phones=0", "--phones-bind=127.0.0.1"};

// What a QR scanner reads in a screenshot.
std::string decoded(const Picture& picture) {
  std::vector<std::uint8_t> grey;
  for (std::uint32_t p : picture.pixels)
    grey.push_back(
        static_cast<std::uint8_t>(((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3));
  return scannedCodes(grey, picture.width, picture.height);
}

// The join address as the QR code holds it, from the address the join screen writes out.
std::string joinUrl(const std::string& screen) {
  std::optional<JoinCard> card = joinCardIn(screen);
  return card ? card->joinUrl() : "";
}

}  // namespace

TEST(PhonesPanel, BesideTheGameInAWideTerminalTheGamesCellsStandAsAlone) {
  PtyTerminal alone;
  // The menu, and the title screen's last row under it: the whole screen has come.
  ASSERT_TRUE(alone.waitForTextAt(20, 30, "Kies een mogelijkheid") &&
              alone.waitForTextAt(24, 79, "░"))
      << alone.screen();
  PtyTerminal wide({.columns = 114, .arguments = phonesHere});
  ASSERT_TRUE(wide.waitForText("SPELEN MET TELEFOONS")) << wide.screen();
  std::string url = joinUrl(wide.screen());
  ASSERT_FALSE(url.empty()) << wide.screen();
  wide.send("\r");
  ASSERT_TRUE(wide.waitForTextAt(20, 30, "Kies een mogelijkheid") &&
              wide.waitForTextAt(24, 79, "░"))
      << wide.screen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(wide.text(row, 1, 80), alone.row(row)) << row;
  bool addressBeside = false;
  for (int row = 1; row <= 25; ++row)
    addressBeside =
        addressBeside || wide.text(row, 81, 34).find("http://127.0.0.1:") != std::string::npos;
  EXPECT_TRUE(addressBeside) << wide.screen();
  EXPECT_NE(wide.text(1, 81, 34).find("████"), std::string::npos) << wide.screen();

  PtyTerminal narrow({.columns = 113, .arguments = phonesHere});
  ASSERT_TRUE(narrow.waitForText("SPELEN MET TELEFOONS"));
  narrow.send("\r");
  ASSERT_TRUE(narrow.waitForTextAt(20, 46, "Kies een mogelijkheid") &&
              narrow.waitForTextAt(24, 16 + 79, "░"))
      << narrow.screen();
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(narrow.text(row, 17, 80), alone.row(row)) << row;
  alone.send("9");
  wide.send("9");
  narrow.send("9");
  EXPECT_EQ(wide.waitForExit(), 0);
}

// A port held by another game: the second says so on its own screen, in the terminal and in the
// window alike, until a key, and ends with status 1.
TEST(PhonesRefused, APortInUseIsSaidOnTheScreenTillAKey) {
  PtyTerminal holder({.arguments = phonesHere});
  ASSERT_TRUE(holder.waitForText("SPELEN MET TELEFOONS")) << holder.screen();
  std::string url = joinUrl(holder.screen());
  std::string port = url.substr(url.rfind(':') + 1, url.find("/J/") - url.rfind(':') - 1);
  ASSERT_FALSE(port.empty()) << url;
  const std::vector<std::string> samePort = {"--phones=" + port, "--phones-bind=127.0.0.1"};

  PtyTerminal terminal({.arguments = samePort});
  ASSERT_TRUE(terminal.waitForText("De telefoons kunnen niet meedoen")) << terminal.screen();
  EXPECT_TRUE(terminal.waitForText("127.0.0.1:" + port)) << terminal.screen();
  terminal.send("x");
  EXPECT_EQ(terminal.waitForExit(), 1);

  VirtualDisplay display(1920, 1080);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowLaunch launch;
  launch.arguments.insert(launch.arguments.end(), samePort.begin(), samePort.end());
  WindowProgram window(display, launch);
  ASSERT_TRUE(window.waitForWindow());
  ASSERT_TRUE(window.waitForTextAt(10, 3, "De telefoons kunnen niet meedoen"))
      << window.lastScreenText();
  window.pressKeys("x");
  EXPECT_EQ(window.waitForExit(), 1);
  holder.send("\r");
  ASSERT_TRUE(holder.waitForTextAt(20, 30, "Kies een mogelijkheid")) << holder.screen();
  holder.send("9");
  EXPECT_EQ(holder.waitForExit(), 0);
}

TEST(PhonesPanel, InAWindowOf16To9ItsCodeReadsAsTheJoinAddress) {
  VirtualDisplay display(1920, 1080);
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  WindowLaunch launch;
  launch.arguments.insert(launch.arguments.end(), phonesHere.begin(), phonesHere.end());
  launch.withPanel = true;
  WindowProgram program(display, launch);
  ASSERT_TRUE(program.waitForWindow());
  ASSERT_TRUE(program.waitForTextAt(1, 27, "SPELEN MET TELEFOONS")) << program.lastScreenText();
  std::optional<JoinCard> card = joinCardIn(program.lastScreenText());
  ASSERT_TRUE(card) << program.lastScreenText();
  // The QR code carries the room's secret, which the screen does not write out.
  const std::string url = "HTTP://" + card->address() + "/J/";
  // Opened at 16:9 for the panel, on a 16:9 screen: nobody needs to widen it.
  auto first = display.screenshot(program.window());
  ASSERT_TRUE(first);
  EXPECT_NEAR(first->width * 9.0 / first->height, 16, 0.05) << first->width << "x" << first->height;
  program.pressKeys("Return");  // the title screen: only the panel's code stands
  std::string read;
  auto isJoinUrl = [&](const std::string& text) {
    return text.size() == url.size() + 21 && text.starts_with(url) && text.back() == '\n' &&
           text.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ", url.size()) ==
               text.size() - 1;
  };
  for (int look = 0; look < 50 && !isJoinUrl(read); ++look) {
    std::this_thread::sleep_for(100ms);
    if (auto picture = display.screenshot(program.window())) read = decoded(*picture);
  }
  EXPECT_TRUE(isJoinUrl(read)) << read;
  program.pressKeys("9");
  EXPECT_EQ(program.waitForExit(), 0);
}
