#include "shell/join_screen.h"

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keys.h"
#include "shell/error_report.h"
#include "shell/pending_keys.h"
#include "shell/shell_state.h"
#include "words/word_list.h"
#include "words/word_reader.h"

JoinDesk* joinDesk = nullptr;

namespace {

constexpr int qrTop = 3, qrLeft = 4;
constexpr int textLeft = 40;
constexpr int seatRow = 12;
constexpr int pausedRow = 17;
constexpr const char* pausedLine = "Te veel foute codes: scan de QR-code";
constexpr const char* blankLine = "                                    ";
constexpr int wordsRow = 18;

bool shown = false;

// Raised while the join screen stands, however it is left.
struct Shown {
  Shown() { shown = true; }
  ~Shown() { shown = false; }
};

void printAt(int row, int column, const std::string& text) {
  console.locate(row, column, false);
  console.print(text);
}

void drawSeats(const SeatsNow& now, int chosenSeat) {
  for (int player = 1; player <= 3; ++player) {
    bool chosen = player == chosenSeat;
    setDisplayColor(chosen ? ColorPair{1, 7} : ColorPair{15, 1},
                    chosen ? ColorPair{0, 7} : ColorPair{7, 0});
    printAt(seatRow + player - 1, textLeft,
            "Speler " + std::to_string(player) + ": " +
                seatText(now.seats[static_cast<std::size_t>(player - 1)]));
  }
  setDisplayColor({15, 1}, {7, 0});
  printAt(seatRow + 4, textLeft, "Kijkers: " + std::to_string(now.spectators) + "      ");
  setDisplayColor({14, 1}, {15, 0});
  printAt(pausedRow, textLeft, now.typedCodesPaused ? pausedLine : blankLine);
  setDisplayColor({15, 1}, {7, 0});
}

}  // namespace

std::string seatText(const phones::Seat& seat) {
  if (!seat.taken) return "vrij                ";
  return seat.connected ? "telefoon            " : "telefoon (even weg) ";
}

void drawJoinScreen(const JoinCard& card, const SeatsNow& seats, int chosenSeat) {
  setDisplayColor({15, 1}, {7, 0});
  console.clearScreen();
  setDisplayColor({14, 1}, {15, 0});
  printAt(1, 27, "SPELEN MET TELEFOONS");
  console.setColor(15, 0);
  for (std::size_t row = 0; row < card.qr.size(); ++row)
    printAt(qrTop + static_cast<int>(row), qrLeft, card.qr[row]);
  setDisplayColor({15, 1}, {7, 0});
  printAt(4, textLeft, "Scan de code met de telefoon,");
  printAt(5, textLeft, "of open in zijn browser:");
  printAt(9, textLeft, "en tik daar de code in:");
  setDisplayColor({14, 1}, {15, 0});
  printAt(7, textLeft, card.address);
  printAt(9, textLeft + 24, card.code);
  drawSeats(seats, chosenSeat);
  setDisplayColor({15, 1}, {7, 0});
  printAt(19, 4, "Op de tv: open " + card.address + "scherm");
  // The players' own list, so that a teacher sees which one plays; cut at the screen's edge.
  if (!ownWords.empty())
    printAt(wordsRow, textLeft,
            ("Woorden: " + cp437Of(ownWordsName) + ", " + wordCountText(ownWords.size()))
                .substr(0, 80 - textLeft + 1));
  printAt(21, 4, "Enter: verder naar het spel");
  printAt(22, 4, "1, 2 of 3 en dan Delete: maak die plaats vrij");
  printAt(23, 4, "N: een nieuwe code (wie zit, blijft zitten)");
  printAt(24, 4, "F2 in het hoofdmenu toont dit scherm weer");
}

bool joinScreenShown() {
  return shown;
}

void showJoinScreen() {
  Shown raised;
  SeatsNow seen = joinDesk->seatsNow();
  int chosenSeat = 0;
  drawJoinScreen(joinDesk->card(), seen, chosenSeat);
  discardPendingKeys();
  for (std::string key; key != enterKey;) {
    key = console.pollKey();
    if (key.size() == 1 && key >= "1" && key <= "3") {
      chosenSeat = key[0] - '0';
    } else if (key == deleteKey && chosenSeat != 0) {
      joinDesk->freeSeat(chosenSeat);
      chosenSeat = 0;
    } else if (key == "n" || key == "N") {
      joinDesk->newRoom();
      chosenSeat = 0;
    } else if (!key.empty() && key != enterKey) {
      errorBeep();
      chosenSeat = 0;
    }
    SeatsNow now = joinDesk->seatsNow();
    if (now.code != seen.code)
      drawJoinScreen(joinDesk->card(), now, chosenSeat);
    else if (!key.empty() || now != seen)
      drawSeats(now, chosenSeat);
    seen = now;
  }
}
