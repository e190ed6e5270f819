// The text-mode renderer against the font file itself: glyphs, the ninth column, the palette,
// blinking, the cursor, the monochrome attributes, the picture kept between frames, and the
// picture scaled sharp to the window's size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "console/cp437.h"
#include "platform/raster/raster.h"
#include "platform/raster/screen_image.h"
#include "platform/raster/sharp_scale.h"

namespace {

constexpr std::size_t psfHeader = 4, glyphBytes = 16;

// The decompressed PSF1 file the build converted.
const std::vector<std::uint8_t>& fontFile() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::ifstream file(LH_FONT_PSF, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
  }();
  return bytes;
}

bool fileBit(std::uint8_t code, int x, int y) {
  return fontFile()[psfHeader + code * glyphBytes + static_cast<std::size_t>(y)] >> (7 - x) & 1;
}

std::uint16_t cellOf(std::uint8_t code, std::uint8_t attribute) {
  return static_cast<std::uint16_t>(code | attribute << 8);
}

// One cell drawn alone: 9 x 16 pixels.
std::vector<Pixel> drawCell(std::uint16_t cell, bool monochrome = false, BlinkPhases phases = {},
                            bool cursorHere = false) {
  std::vector<Pixel> pixels(cellWidth * cellHeight, 0x12345678);
  renderCell(cell, monochrome, phases, cursorHere, pixels.data(), cellWidth);
  return pixels;
}

Pixel at(const std::vector<Pixel>& cell, int x, int y) {
  return cell[static_cast<std::size_t>(y * cellWidth + x)];
}

std::vector<Pixel> whole(const ScreenCells& cells, CursorState cursor, bool monochrome,
                         double seconds) {
  std::vector<Pixel> pixels(modeWidth * modeHeight);
  renderText(cells, cursor, monochrome, seconds,
             std::span<Pixel, modeWidth * modeHeight>(pixels.data(), pixels.size()));
  return pixels;
}

ScreenCells blankPage() {
  ScreenCells cells;
  cells.fill(cellOf(' ', 0x07));
  return cells;
}

constexpr double charactersHidden = 0.3;  // 21 frames: past 16, before 32
constexpr double cursorHidden = 0.15;     // 10.5 frames: past 8, before 16

}  // namespace

TEST(TextFont, IsTheFontFileInCodePageOrder) {
  const auto& file = fontFile();
  ASSERT_GE(file.size(), psfHeader + 256 * glyphBytes);
  ASSERT_EQ(file[0], 0x36);
  ASSERT_EQ(file[1], 0x04);
  EXPECT_TRUE(std::equal(pcFont.rows.begin(), pcFont.rows.end(), file.begin() + psfHeader));
  // The file's own table of what each glyph shows: glyph c is code page 437's character c.
  std::vector<std::vector<char32_t>> shows(1);
  for (std::size_t i = psfHeader + 256 * glyphBytes; i + 1 < file.size() && shows.size() <= 256;
       i += 2) {
    char32_t value = file[i] | file[i + 1] << 8;
    if (value == 0xFFFF)
      shows.emplace_back();
    else
      shows.back().push_back(value);
  }
  for (int code = 1; code < 256; ++code) {
    const auto& characters = shows[static_cast<std::size_t>(code)];
    EXPECT_NE(std::find(characters.begin(), characters.end(), cp437ToUnicode[code]),
              characters.end())
        << "code " << code;
  }
}

// Glyph pixels come from the font; the ninth column repeats the eighth only for 0xC0-0xDF.
TEST(Raster, DrawsGlyphsWithTheNinthColumnOfTheLineCharacters) {
  struct Case {
    const char* what;
    std::uint8_t code;
    bool ninthRepeats;
  } cases[] = {
      {"a letter", 'A', false},
      {"a blank", ' ', false},
      {"shade 0xB0 (not joined)", 0xB0, false},
      {"first joined, 0xC0", 0xC0, true},
      {"double line 0xCD", 0xCD, true},
      {"full block 0xDB", 0xDB, true},
      {"last joined, 0xDF", 0xDF, true},
      {"past them, 0xE0", 0xE0, false},
  };
  for (const auto& c : cases) {
    auto cell = drawCell(cellOf(c.code, 0x1E));  // yellow on blue
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(at(cell, x, y), fileBit(c.code, x, y) ? 0xFFFFFF55 : 0xFF0000AA)
            << c.what << " at " << x << "," << y;
      bool ninth = c.ninthRepeats && fileBit(c.code, 7, y);
      ASSERT_EQ(at(cell, 8, y), ninth ? 0xFFFFFF55 : 0xFF0000AA) << c.what << " row " << y;
    }
  }
  // The cases must tell the rule apart: shade has its eighth column set, so has 0xCD.
  EXPECT_TRUE(fileBit(0xB0, 7, 0));
  EXPECT_TRUE(fileBit(0xCD, 7, 5));
}

TEST(Raster, ShowsTheCgaPalette) {
  const Pixel expected[16] = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,
                              0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
                              0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                              0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  for (int colour = 0; colour < 16; ++colour) {
    auto onBlack = drawCell(cellOf(0xDB, static_cast<std::uint8_t>(colour)));
    EXPECT_EQ(at(onBlack, 3, 7), expected[colour]) << "foreground " << colour;
    EXPECT_EQ(at(onBlack, 8, 7), expected[colour]) << "ninth column of the block, " << colour;
    if (colour < 8) {
      auto background = drawCell(cellOf(' ', static_cast<std::uint8_t>(colour << 4 | 15)));
      EXPECT_EQ(at(background, 4, 8), expected[colour]) << "background " << colour;
    }
  }
}

TEST(Raster, BlinksTheCharacterAndTheCursorAtTheVgaRate) {
  EXPECT_EQ(blinkPhasesAt(0), (BlinkPhases{true, true}));
  EXPECT_EQ(blinkPhasesAt(cursorHidden), (BlinkPhases{true, false}));
  EXPECT_EQ(blinkPhasesAt(charactersHidden), (BlinkPhases{false, true}));
  // About twice a second: 32 frames of 70.086 Hz from one start of a phase to the next.
  double shown = nextCharacterBlink(0), again = nextCharacterBlink(shown);
  EXPECT_NEAR(again, 32 / 70.086, 1e-4);
  EXPECT_NEAR(nextCursorBlink(0), 8 / 70.086, 1e-4);
  EXPECT_FALSE(blinkPhasesAt(shown).characters);
  EXPECT_TRUE(blinkPhasesAt(again).characters);

  ScreenCells cells = blankPage();
  cells[0] = cellOf('A', 0x8F);  // blinking white on black
  auto on = whole(cells, {}, false, 0), off = whole(cells, {}, false, charactersHidden);
  bool glyphSeen = false;
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < 8; ++x) {
      Pixel pixel = on[static_cast<std::size_t>(y * modeWidth + x)];
      EXPECT_EQ(pixel, fileBit('A', x, y) ? 0xFFFFFFFF : 0xFF000000);
      glyphSeen |= pixel == 0xFFFFFFFF;
      EXPECT_EQ(off[static_cast<std::size_t>(y * modeWidth + x)], 0xFF000000);
    }
  EXPECT_TRUE(glyphSeen);
}

TEST(Raster, DrawsTheUnderlineCursorOnScanLines14And15) {
  ScreenCells cells = blankPage();
  cells[2 * 80 + 4] = cellOf(' ', 0x1E);
  CursorState cursor{3, 5, true};
  auto shown = whole(cells, cursor, false, 0);
  auto blinkedOff = whole(cells, cursor, false, cursorHidden);
  auto hidden = whole(cells, {3, 5, false}, false, 0);
  std::size_t corner = cellOffset(2 * 80 + 4);
  for (int y = 0; y < cellHeight; ++y)
    for (int x = 0; x < cellWidth; ++x) {
      std::size_t i = corner + static_cast<std::size_t>(y * modeWidth + x);
      EXPECT_EQ(shown[i], y >= 14 ? 0xFFFFFF55 : 0xFF0000AA) << x << "," << y;
      EXPECT_EQ(blinkedOff[i], 0xFF0000AA);
      EXPECT_EQ(hidden[i], 0xFF0000AA);
    }
}

// A screen that draws the cursor apart from the cells (the web page) draws what renderCell does:
// its colour and rows on the cell under it, shown in the first half of each blink period.
TEST(Raster, TheCursorsLookApartIsTheOneDrawnInTheCell) {
  for (auto [cell, monochrome] : {std::pair{cellOf('a', 0x1E), false},
                                  {cellOf('a', 0x70), true},
                                  {cellOf(' ', 0x0F), true},
                                  {cellOf('x', 0x4A), false}}) {
    CursorLook look = cursorLookOn(cell, monochrome);
    auto with = drawCell(cell, monochrome, {}, true), without = drawCell(cell, monochrome);
    for (int y = 0; y < cellHeight; ++y)
      for (int x = 0; x < cellWidth; ++x)
        EXPECT_EQ(at(with, x, y),
                  y >= look.top && y <= look.bottom ? look.colour : at(without, x, y))
            << std::hex << cell << " " << x << "," << y;
    for (double periods : {0.0, 0.49, 1.0, 7.2})
      EXPECT_TRUE(blinkPhasesAt((periods + 0.001) * look.blinkPeriod).cursor) << periods;
    for (double periods : {0.51, 1.99, 3.7})
      EXPECT_FALSE(blinkPhasesAt(periods * look.blinkPeriod).cursor) << periods;
  }
}

// As a monochrome monitor shows attributes: normal, intense, underline, reverse, nothing.
TEST(Raster, ShowsTheMonochromeAttributes) {
  struct Case {
    const char* what;
    std::uint8_t attribute;
    Pixel foreground, background;
    bool underline;
  } cases[] = {
      {"normal", 0x07, monoNormal, monoBlack, false},
      {"intense", 0x0F, monoIntense, monoBlack, false},
      {"intense on blue is intense", 0x1F, monoIntense, monoBlack, false},
      {"underline", 0x01, monoNormal, monoBlack, true},
      {"intense underline", 0x09, monoIntense, monoBlack, true},
      {"reverse", 0x70, monoBlack, monoNormal, false},
      {"nothing", 0x00, monoBlack, monoBlack, false},
  };
  for (const auto& c : cases) {
    auto cell = drawCell(cellOf('A', c.attribute), true);
    for (int y = 0; y < cellHeight; ++y)
      for (int x = 0; x < 8; ++x) {
        bool lit = fileBit('A', x, y) || (c.underline && y == 15);
        ASSERT_EQ(at(cell, x, y), lit ? c.foreground : c.background)
            << c.what << " at " << x << "," << y;
      }
  }
}

TEST(ScreenImage, RedrawsOnlyWhatChanged) {
  ScreenImage image;
  ScreenCells cells = blankPage();
  const auto& first = image.update(cells, {}, false, 0);
  ASSERT_EQ(first.size(), 25u);  // every row whole
  EXPECT_EQ(first[24], (CellRun{24, 0, 80}));
  EXPECT_TRUE(image.update(cells, {}, false, 0.01).empty());
  EXPECT_EQ(image.nextChange(0.01), std::numeric_limits<double>::infinity());

  cells[81] = cellOf('X', 0x07);
  cells[82] = cellOf('Y', 0x07);
  cells[85] = cellOf('Z', 0x07);
  EXPECT_EQ(image.update(cells, {}, false, 0.02), (std::vector<CellRun>{{1, 1, 2}, {1, 5, 1}}));

  // The cursor: its cell when it appears, both cells when it moves, its cell when it blinks.
  EXPECT_EQ(image.update(cells, {10, 20, true}, false, 0.03), (std::vector<CellRun>{{9, 19, 1}}));
  EXPECT_EQ(image.update(cells, {10, 21, true}, false, 0.04), (std::vector<CellRun>{{9, 19, 2}}));
  double blink = image.nextChange(0.04);
  EXPECT_NEAR(blink, 8 / 70.086, 1e-4);
  EXPECT_EQ(image.update(cells, {10, 21, true}, false, blink), (std::vector<CellRun>{{9, 20, 1}}));

  // A blinking character: only it, when the characters' phase turns.
  cells[300] = cellOf('B', 0x87);
  image.update(cells, {}, false, 0.2);
  EXPECT_NEAR(image.nextChange(0.2), 16 / 70.086, 1e-4);
  EXPECT_EQ(image.update(cells, {}, false, charactersHidden), (std::vector<CellRun>{{3, 60, 1}}));

  // Whatever the path, the picture is the one renderText draws.
  EXPECT_EQ(image.pixels(), whole(cells, {}, false, charactersHidden));
  EXPECT_EQ(image.update(cells, {}, true, charactersHidden).size(), 25u);
  EXPECT_EQ(image.pixels(), whole(cells, {}, true, charactersHidden));
}

// A picture of the mode at a size, with its scale.
struct ScaledSize {
  int width, height, across, down;
};

class SharpScaleTest : public testing::TestWithParam<ScaledSize> {
 protected:
  // Mode pixels of random colours, so that any tap that reaches the wrong pixel shows.
  std::vector<Pixel> randomMode(unsigned seed) {
    std::mt19937 random(seed);
    std::vector<Pixel> mode(modeWidth * modeHeight);
    for (Pixel& pixel : mode) pixel = 0xFF000000 | (random() & 0xFFFFFF);
    return mode;
  }
  std::vector<Pixel> drawWhole(const std::vector<Pixel>& mode) {
    ScaledSize size = GetParam();
    std::vector<Pixel> picture(static_cast<std::size_t>(size.width * size.height));
    SharpScale scale(size.width, size.height, size.across, size.down);
    EXPECT_EQ(scale.draw(mode.data(), {0, 0, modeWidth, modeHeight}, picture.data(), size.width),
              (PixelRect{0, 0, size.width, size.height}));
    return picture;
  }
};

// Each pixel of the mode reads as its own colour in its middle, which is where a reader of the
// window looks: nearer to it than to its neighbour's, in black and white pixels at random.
TEST_P(SharpScaleTest, KeepsEveryPixelsColourInItsMiddle) {
  ScaledSize size = GetParam();
  if (size.width < modeWidth || size.height < modeHeight)
    GTEST_SKIP() << "a picture smaller than the mode cannot show every pixel";
  std::vector<Pixel> mode = randomMode(1);
  for (Pixel& pixel : mode) pixel = pixel & 1 ? 0xFFFFFFFF : 0xFF000000;
  std::vector<Pixel> picture = drawWhole(mode);
  for (int y = 0; y < modeHeight; ++y)
    for (int x = 0; x < modeWidth; ++x) {
      int across = (2 * x + 1) * size.width / (2 * modeWidth);
      int down = (2 * y + 1) * size.height / (2 * modeHeight);
      Pixel shown = picture[static_cast<std::size_t>(down * size.width + across)] & 0xFF;
      Pixel own = mode[static_cast<std::size_t>(y * modeWidth + x)] & 0xFF;
      ASSERT_LT(std::abs(static_cast<int>(shown) - static_cast<int>(own)), 128)
          << "mode pixel " << x << "," << y;
    }
}

// Drawing the changed parts alone gives the picture a whole drawing gives, seams and all.
TEST_P(SharpScaleTest, DrawsChangedPartsAsTheWholeWouldBeDrawn) {
  ScaledSize size = GetParam();
  std::vector<Pixel> mode = randomMode(2), changed = randomMode(3);
  std::vector<Pixel> picture(static_cast<std::size_t>(size.width * size.height));
  SharpScale scale(size.width, size.height, size.across, size.down);
  scale.draw(mode.data(), {0, 0, modeWidth, modeHeight}, picture.data(), size.width);
  // A cursor's cell, a run along a row, the corners and the edges.
  for (PixelRect part : {PixelRect{9 * 27, 16 * 20, 9, 16}, PixelRect{0, 0, 9, 16},
                         PixelRect{9 * 40, 16 * 10, 9 * 12, 16}, PixelRect{711, 384, 9, 16},
                         PixelRect{0, 384, 720, 16}, PixelRect{711, 0, 9, 400}}) {
    for (int y = part.y; y < part.y + part.height; ++y)
      for (int x = part.x; x < part.x + part.width; ++x)
        mode[static_cast<std::size_t>(y * modeWidth + x)] =
            changed[static_cast<std::size_t>(y * modeWidth + x)];
    PixelRect drawn = scale.draw(mode.data(), part, picture.data(), size.width);
    EXPECT_LE(drawn.width * drawn.height,
              (size.across + 1) * (part.width + 2) * (size.down + 1) * (part.height + 2))
        << "more than the part and its edges";
  }
  EXPECT_EQ(picture, drawWhole(mode));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SharpScaleTest,
                         testing::Values(ScaledSize{1280, 960, 2, 3}, ScaledSize{1440, 1080, 2, 3},
                                         ScaledSize{1440, 800, 2, 2}, ScaledSize{320, 240, 1, 1},
                                         ScaledSize{2560, 1920, 4, 5}));
