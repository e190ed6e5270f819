#include "shell/instructions.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/keys.h"
#include "game/word_entry.h"
#include "shell/error_report.h"
#include "shell/pending_keys.h"
#include "shell/shell_state.h"
#include "shell/title_screen.h"

namespace {

struct PageLine {
  int row;
  int column;
  std::string_view text;
};

// Body text lines up at column 19; the headings start at column 6.
constexpr PageLine page1[] = {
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
};

constexpr PageLine page2[] = {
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
};

constexpr PageLine page3[] = {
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
};

constexpr std::array<std::span<const PageLine>, 3> pages = {page1, page2, page3};

// A line as it reads with the answer time in play: the pages speak of 25 seconds.
std::string withAnswerTime(std::string_view text) {
  std::string line(text);
  constexpr std::string_view standard = "25 seconden";
  if (auto at = line.find(standard); at != std::string::npos)
    line.replace(at, 2, std::to_string(answerSeconds));
  return line;
}

void drawBars() {
  setDisplayColor({15, 2}, {0, 7});
  console.locate(3, 5);
  console.print(" INSTRUKTIES LETTERHUTSELS" + std::string(45, ' '));
  console.locate(22, 5);
  console.print(" [Esc] Hoofdmenu     [PgUp] Vorige pagina     [PgDn] Volgende pagina   ");
}

void blankPageArea() {
  for (int row = 4; row <= 21; ++row) {
    console.locate(row, 5);
    console.print(std::string(71, ' '));
  }
}

// Takes keys until one that does something on this page; every other key beeps.
std::string waitForPageKey(int instructionPage) {
  for (;;) {
    const std::string key = console.pollKey();
    if (key.empty()) continue;
    if (key == escapeKey || (key == pageUpKey && instructionPage > 1) ||
        (key == pageDownKey && instructionPage < 3))
      return key;
    errorBeep();
  }
}

}  // namespace

void showInstructions() {
  drawShadedFrame();
  drawBars();
  console.setColor(15, 1);
  int instructionPage = 1;
  for (;;) {
    blankPageArea();
    drawInstructionPage(instructionPage);
    // Keys typed while the page was drawn were meant for the page before.
    discardPendingKeys();
    const std::string key = waitForPageKey(instructionPage);
    if (key == escapeKey) return;
    instructionPage += key == pageDownKey ? 1 : -1;
  }
}

void drawInstructionPage(int n) {
  if (n < 1 || n > 3) return;
  for (const PageLine& line : pages[static_cast<std::size_t>(n - 1)]) {
    console.locate(line.row, line.column);
    console.print(withAnswerTime(line.text));
  }
}
