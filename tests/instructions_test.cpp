// The three pages of instructions and the keys that browse them.
#include "shell/instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "virtual_console.h"

namespace {

const std::string escape = "\x1b";
const std::string pageUp = {'\0', 'I'};
const std::string pageDown = {'\0', 'Q'};

struct Line {
  int row;
  int column;
  const char* text;
};

const std::vector<Line> pageLines[4] = {
    {},
    {
        {6, 6, "ALGEMEEN   : Dit spel kan gespeeld worden met 1, 2 of 3 spelers."},
        {8, 19, "Op het scherm verschijnt een woord, waarvan de letters"},
        {9, 19, "door elkaar geschud zijn."},
        {10, 19, "Om de twee seconden wordt de volgorde van de letters"},
        {11, 19, "veranderd, en het oorspronkelijke woord wordt zo elke"},
        {12, 19, "keer een beetje duidelijker herkenbaar."},
        {13, 19, "Na ongeveer 1 minuut staat uiteindelijk het gezochte"},
        {14, 19, "woord goed op het scherm."},
        {16, 19, "De letters van het woord staan ook nog een keer apart"},
        {17, 19, "op het scherm vermeld in alfabetische volgorde."},
        {19, 19, "De spelers moeten het woord zo snel mogelijk raden."},
    },
    {
        {6, 19, "Hoe sneller de speler het woord raadt, des te meer"},
        {7, 19, "punten verdient hij daarmee."},
        {9, 19, "Als een speler een woord onjuist raadt, krijgen de"},
        {10, 19, "tegenstanders de punten."},
        {12, 19, "Iedere speler speelt mee met ieder woord, wie het"},
        {13, 19, "eerst drukt op zijn toets heeft 25 seconden de tijd"},
        {14, 19, "om het juiste woord in te tikken."},
        {16, 19, "Er worden 10 ronden gespeeld."},
        {17, 19, "Wie na deze 10 ronden de meeste punten heeft, is"},
        {18, 19, "winnaar van het spel."},
    },
    {
        {6, 6, "BEDIENING COMPUTER:"},
        {8, 19, "Iedere speler moet op zijn eigen toets drukken als hij"},
        {9, 19, "het woord weet: speler 1 drukt op [1] of [SPATIE],"},
        {10, 19, "speler 2 drukt op [2] of [ENTER], en speler 3 drukt"},
        {11, 19, "op [3] of [TAB]."},
        {13, 19, "Vervolgens heeft hij 25 seconden de tijd om het woord"},
        {14, 19, "in te toetsen, gevolgd door [ENTER]."},
        {16, 19, "Het spel kan afgebroken worden door op de [Escape]-toets"},
        {17, 19, "te drukken."},
        {19, 19, "Wij wensen U veel plezier met LETTERHUTSELS."},
    },
};

}  // namespace

class Instructions : public VirtualConsoleTest {
 protected:
  // Scripts `keys` five ticks apart from now, then Escape, and runs the pager; true if it returned.
  bool browse(const std::vector<std::string>& keys) {
    double tick = backend->tick() + 5;
    for (const std::string& key : keys) {
      backend->keyAt(tick, key);
      tick += 5;
    }
    backend->keyAt(tick, escape);
    return run([] { showInstructions(); });
  }

  int beeps() const {
    int n = 0;
    for (const auto& t : backend->tones()) n += t.hz == 200 && t.ticks == 2;
    return n;
  }

  // Rows 4-21 hold exactly the lines of `page`, in 15 on 1; everything else there is blank.
  void expectPage(int page) {
    std::vector<std::string> rows(22, std::string(71, ' '));
    for (const Line& line : pageLines[page])
      rows[static_cast<std::size_t>(line.row)].replace(static_cast<std::size_t>(line.column - 5),
                                                       std::string(line.text).size(), line.text);
    for (int row = 4; row <= 21; ++row) {
      ASSERT_EQ(text(row, 5, 71), rows[static_cast<std::size_t>(row)])
          << "page " << page << " row " << row;
      for (int col = 5; col <= 75; ++col)
        ASSERT_EQ(attributeAt(row, col), attribute(15, 1)) << row << "," << col;
    }
  }
};

TEST_F(Instructions, PagesBetweenTheBarsOnBothDisplays) {
  struct Case {
    std::vector<std::string> keys;
    int page;
  };
  const Case cases[] = {{{}, 1},
                        {{pageDown}, 2},
                        {{pageDown, pageDown}, 3},
                        {{pageDown, pageDown, pageUp}, 2},
                        {{pageDown, pageUp}, 1}};
  for (bool color : {true, false}) {
    for (const Case& c : cases) {
      useDisplay(color);
      ASSERT_TRUE(browse(c.keys));
      SCOPED_TRACE("colour " + std::to_string(color) + " page " + std::to_string(c.page));
      expectPage(c.page);
      EXPECT_EQ(text(3, 5, 71), " INSTRUKTIES LETTERHUTSELS" + std::string(45, ' '));
      EXPECT_EQ(text(22, 5, 71),
                " [Esc] Hoofdmenu     [PgUp] Vorige pagina     [PgDn] Volgende pagina   ");
      const int bar = color ? attribute(15, 2) : attribute(0, 7);
      for (int col = 5; col <= 75; ++col) {
        ASSERT_EQ(attributeAt(3, col), bar) << col;
        ASSERT_EQ(attributeAt(22, col), bar) << col;
      }
      EXPECT_EQ(text(3, 4, 1), "║");  // inside the shaded frame
      EXPECT_EQ(text(22, 76, 1), "║");
      EXPECT_EQ(beeps(), 0);
    }
  }
}

TEST_F(Instructions, KeysThatDoNothingOnAPageBeepAndThePageStays) {
  const std::vector<std::string> idleKeys = {
      "a",         "Z",         "1",         "9",         " ",         "\r",
      "\t",        "\b",        {'\0', 'H'}, {'\0', 'P'}, {'\0', 'K'}, {'\0', 'M'},
      {'\0', 'G'}, {'\0', 'O'}, {'\0', 'R'}, {'\0', 'S'}, {'\0', 59}};
  struct Case {
    int page;
    std::string key;
  };
  std::vector<Case> cases = {{1, pageUp}, {3, pageDown}};
  for (int page = 1; page <= 3; ++page)
    for (const std::string& key : idleKeys) cases.push_back({page, key});
  for (const Case& c : cases) {
    useDisplay(true);
    std::vector<std::string> keys(static_cast<std::size_t>(c.page - 1), pageDown);
    keys.push_back(c.key);
    ASSERT_TRUE(browse(keys));
    SCOPED_TRACE("page " + std::to_string(c.page) + " key " + std::to_string(c.key.back()));
    expectPage(c.page);
    ASSERT_EQ(beeps(), 1);
    EXPECT_NEAR(backend->tones()[0].startTick, backend->tick() - 5, 0.01);
  }
}

TEST_F(Instructions, EscapeReturnsAtOnceFromEveryPage) {
  for (int page = 1; page <= 3; ++page) {
    useDisplay(true);
    for (int i = 1; i < page; ++i) backend->keyAt(5 * i, pageDown);
    backend->keyAt(20, escape);
    backend->keyAt(25, "x");
    ASSERT_TRUE(run([] { showInstructions(); })) << page;
    EXPECT_LT(backend->tick(), 21) << page;
    EXPECT_EQ(backend->keysLeft(), 1u) << page;
    expectPage(page);
  }
}

TEST_F(Instructions, KeysTypedBeforeAPageStandsAreDroppedWithoutABeep) {
  backend->typeAt(0, "x\r", 0);  // waiting before the pager starts
  backend->keyAt(5, pageDown);
  backend->keyAt(5, "y");  // arrives with PgDn, before page 2 is drawn
  backend->keyAt(5, pageDown);
  backend->keyAt(10, escape);
  ASSERT_TRUE(run([] { showInstructions(); }));
  expectPage(2);
  EXPECT_EQ(beeps(), 0);
}

TEST_F(Instructions, EveryCallStartsAtPageOne) {
  ASSERT_TRUE(browse({pageDown, pageDown}));
  expectPage(3);
  ASSERT_TRUE(browse({}));
  expectPage(1);
}
