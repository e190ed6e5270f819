// Takes the README's pictures of the phones: the real program's join screen with the panel beside
// it in a window of 16:9 on a virtual display, once a phone in headless chromium sits there as
// player 1 (tools/phone_picture.js), and that phone's page when the host has started a game for
// one. All on 127.0.0.1.
// Usage: phones_pictures FOLDER
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "join_card.h"
#include "png_file.h"
#include "window_program.h"

namespace {

int fail(const char* why) {
  std::fprintf(stderr, "phones_pictures: %s\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: phones_pictures FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  VirtualDisplay display(1920, 1080);
  WindowProgram program(display,
                        {.arguments = {"--window", "--phones", "--phones-bind=127.0.0.1"}});
  if (!program.waitForWindow() || !program.waitForTextAt(1, 27, "SPELEN MET TELEFOONS"))
    return fail("no join screen");
  std::optional<JoinCard> card = joinCardIn(program.lastScreenText());
  if (!card) return fail("no address on the join screen");
  // As wide as a 16:9 screen (Xvfb has no window manager for the full screen to ask).
  std::string id = std::to_string(program.window());
  std::string widen = "DISPLAY=" + display.name() + " xdotool windowmove " + id +
                      " 0 0 windowsize " + id + " 1920 1080";
  if (std::system(widen.c_str()) != 0) return fail("the window cannot be widened");

  std::string phone = "node '" LH_SOURCE_DIR "/tools/phone_picture.js' '" + card->pageUrl() +
                      "' '" + folder + "/phone.png'";
  std::unique_ptr<FILE, int (*)(FILE*)> page(popen(phone.c_str(), "r"), pclose);
  char said[32] = "";
  if (!page || !std::fgets(said, sizeof said, page.get()) || std::string(said) != "seated\n")
    return fail("the phone did not sit down");
  std::this_thread::sleep_for(500ms);  // the seat on the join screen, and the panel
  auto picture = display.screenshot(program.window());
  std::string joinPicture = folder + "/phones.png";
  if (!picture || !writePng(*picture, joinPicture.c_str())) return fail("no picture");
  program.pressKeys("Return");
  std::this_thread::sleep_for(500ms);
  program.pressKeys("1");
  std::this_thread::sleep_for(500ms);
  program.pressKeys("1");
  if (pclose(page.release()) != 0) return fail("no picture of the phone");
  program.pressKeys("Escape");
  std::this_thread::sleep_for(500ms);
  program.pressKeys("j");
  std::this_thread::sleep_for(500ms);
  program.pressKeys("9");
  program.waitForExit();
  std::printf("%s: %dx%d, %s/phone.png\n", joinPicture.c_str(), picture->width, picture->height,
              folder.c_str());
  return 0;
}
