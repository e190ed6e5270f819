// The phones' panel beside the game: the same code and seats as the join screen, and a place
// beside the picture only where the window has room for it.
#include <gtest/gtest.h>

#include <string>

#include "console/cp437.h"
#include "decoded_picture.h"
#include "party/phones_panel.h"
#include "phones/qr_code.h"
#include "platform/window/window_layout.h"

namespace {

std::string panelText(const SidePanel& panel, int row) {
  std::string text;
  for (int column = 0; column < sidePanelColumns; ++column)
    text += static_cast<char>(panel[static_cast<std::size_t>(row * sidePanelColumns + column)]);
  return utf8Of(text);
}

}  // namespace

TEST(SidePanel, HoldsTheCodeTheAddressAndTheSeats) {
  const std::string url = "HTTP://10.0.0.104:8021/J/KMRT";
  JoinCard card{phones::qrHalfBlocks(url), "http://10.0.0.104:8021/", "KMRT"};
  SeatsNow seats;
  seats.seats[1] = {true, true};
  seats.spectators = 3;
  SidePanel panel = phonesPanel(card, seats);
  EXPECT_EQ(decodedCells(panel, sidePanelColumns), url + "\n");
  std::string all;
  for (int row = 0; row < screenRows; ++row) all += panelText(panel, row) + "|";
  for (std::string line : {"http://10.0.0.104:8021/", "code KMRT", "Speler 1: vrij",
                           "Speler 2: telefoon", "Speler 3: vrij", "Kijkers: 3"})
    EXPECT_NE(all.find(line), std::string::npos) << line << "\n" << all;
}

TEST(SidePanel, StandsBesideThePictureWhereTheWindowIsWideEnough) {
  struct Case {
    int width, height;
    Area picture, panel;
  } cases[] = {
      {1440, 1080, {0, 0, 1440, 1080}, {}},                      // 4:3: no room
      {1500, 1080, {30, 0, 1440, 1080}, {}},                     // too little room
      {1920, 1080, {0, 0, 1440, 1080}, {1440, 116, 480, 847}},   // 16:9: the panel made smaller
      {2560, 1080, {254, 0, 1440, 1080}, {1694, 0, 612, 1080}},  // room for all of it
      {1280, 1200, {0, 120, 1280, 960}, {}},                     // taller than 4:3
  };
  for (const auto& [width, height, picture, panel] : cases) {
    SideBySide placed = pictureAndPanel(width, height, sidePanelColumns);
    EXPECT_EQ(placed.picture, picture) << width << "x" << height;
    EXPECT_EQ(placed.panel, panel) << width << "x" << height;
    EXPECT_EQ(pictureAndPanel(width, height, 0).picture, pictureArea(width, height));
  }
}

// With the panel the window opens at 16:9, where the panel stands beside the picture; without,
// at the picture's own 4:3.
TEST(SidePanel, TheWindowOpensWideEnoughForItWhenItIsThere) {
  struct Case {
    int roomWidth, roomHeight;
    bool withPanel;
    Area size;
  } cases[] = {
      {1920, 1050, false, {0, 0, 1400, 1050}}, {1920, 1080, false, {0, 0, 1440, 1080}},
      {1920, 1050, true, {0, 0, 1866, 1049}},  {2560, 1400, true, {0, 0, 1920, 1080}},
      {1024, 700, true, {0, 0, 1024, 576}},    {1024, 700, false, {0, 0, 933, 699}},
  };
  for (const auto& [roomWidth, roomHeight, withPanel, size] : cases) {
    Area first = firstWindowSize(roomWidth, roomHeight, withPanel);
    EXPECT_EQ(first, size) << roomWidth << "x" << roomHeight << (withPanel ? " with" : "");
    SideBySide placed = pictureAndPanel(first.width, first.height, sidePanelColumns);
    EXPECT_EQ(placed.panel.width > 0, withPanel) << roomWidth << "x" << roomHeight;
  }
}
