// The join screen: a QR code a phone's camera reads, the address and the room code written out,
// the seats kept up to date, Enter to go on and a seat's number and Delete to free it; F2 at the
// main menu shows it again, only when phones may join.
#include "shell/join_screen.h"

#include <gtest/gtest.h>
#include <vector>

#include "console/keys.h"
#include "decoded_picture.h"
#include "phones/qr_code.h"
#include "shell/main_menu.h"
#include "virtual_console.h"
#include "words/word_list.h"

namespace {

constexpr const char* joinUrl = "HTTP://192.168.178.23:8021/J/QWXZ";

class FakeDesk : public JoinDesk {
 public:
  JoinCard joinCard{phones::qrHalfBlocks(joinUrl), "http://192.168.178.23:8021/", "QWXZ"};
  SeatsNow now;
  std::vector<int> freed;
  int newRooms = 0;

  const JoinCard& card() const override { return joinCard; }
  SeatsNow seatsNow() const override { return now; }
  void freeSeat(int player) override {
    freed.push_back(player);
    now.seats[static_cast<std::size_t>(player - 1)] = {};
  }
  void newRoom() override {
    ++newRooms;
    joinCard.code = now.code = "PNRT";
  }
};

class JoinScreenTest : public VirtualConsoleTest {
 protected:
  void SetUp() override {
    VirtualConsoleTest::SetUp();
    joinDesk = &desk;
  }
  void TearDown() override { joinDesk = nullptr; }

  // The row on which `text` stands, from `column`; 0 when it stands nowhere.
  int rowOf(const std::string& text, int column) const {
    for (int row = 1; row <= screenRows; ++row)
      if (this->text(row, column, static_cast<int>(text.size())) == text) return row;
    return 0;
  }

  FakeDesk desk;
};

}  // namespace

TEST_F(JoinScreenTest, TheCodeOnTheScreenReadsAsTheJoinAddress) {
  for (bool color : {true, false}) {
    useDisplay(color);
    drawJoinScreen(desk.card(), desk.now, 0);
    EXPECT_EQ(decodedCells(console.cells(), screenColumns), std::string(joinUrl) + "\n")
        << (color ? "colour" : "monochrome");
  }
}

TEST_F(JoinScreenTest, TheAddressTheCodeAndTheSeatsAreWrittenOut) {
  desk.now.seats[0] = {true, true};
  desk.now.seats[2] = {true, false};
  desk.now.spectators = 2;
  drawJoinScreen(desk.card(), desk.now, 0);
  EXPECT_NE(rowOf("http://192.168.178.23:8021/", 40), 0);
  EXPECT_NE(rowOf("en tik daar de code in: QWXZ", 40), 0);
  EXPECT_NE(rowOf("Op de tv: open http://192.168.178.23:8021/scherm", 4), 0);
  int first = rowOf("Speler 1: telefoon ", 40);
  ASSERT_NE(first, 0);
  EXPECT_EQ(text(first + 1, 40, 15), "Speler 2: vrij ");
  EXPECT_EQ(text(first + 2, 40, 30), "Speler 3: telefoon (even weg) ");
  EXPECT_NE(rowOf("Kijkers: 2 ", 40), 0);
  EXPECT_FALSE(console.cursorVisible());
}

TEST_F(JoinScreenTest, NamesThePlayersOwnWordsAndNothingWithoutThem) {
  drawJoinScreen(desk.card(), desk.now, 0);
  EXPECT_EQ(rowOf("Woorden:", 40), 0);
  struct Case {
    std::string name;
    std::size_t count;
    std::string shown;
  } cases[] = {
      {"spelling-week-3.txt", 48, "Woorden: spelling-week-3.txt, 48 woorden"},
      {"één.txt", 1, "Woorden: één.txt, 1 woord"},  // in the code page's own é
      {"woorden-van-de-dierentuin-in-mei.txt", 3, "Woorden: woorden-van-de-dierentuin-in-mei"},
      {"\xE9t\xE9 ☃.txt", 12, "Woorden: ?t? ?.txt, 12 woorden"},
  };
  for (const auto& c : cases) {
    ownWords.assign(c.count, "KOMKOMMER");
    ownWordsName = c.name;
    drawJoinScreen(desk.card(), desk.now, 0);
    const int row = rowOf("Woorden: ", 40);
    ASSERT_NE(row, 0);
    int cells = 0;
    for (char byte : c.shown) cells += (byte & 0xC0) != 0x80;
    EXPECT_EQ(text(row, 40, cells), c.shown);
    EXPECT_EQ(text(row, 40 + cells, 41 - cells), std::string(41 - cells, ' ')) << c.shown;
    EXPECT_EQ(rowOf("Enter: verder naar het spel", 4), 21);
  }
}

TEST_F(JoinScreenTest, EnterGoesOnAndASeatsNumberThenDeleteFreesIt) {
  desk.now.seats = {phones::Seat{true, true}, phones::Seat{true, true}, phones::Seat{}};
  backend->keyAt(5, "x");  // beeps, and no seat is chosen after it
  backend->keyAt(6, deleteKey);
  backend->keyAt(7, "2");
  backend->keyAt(8, deleteKey);
  backend->keyAt(9, deleteKey);  // no seat chosen any more
  backend->keyAt(20, enterKey);
  ASSERT_TRUE(run(showJoinScreen));
  EXPECT_EQ(desk.freed, std::vector<int>{2});
  int first = rowOf("Speler 1: telefoon ", 40);
  ASSERT_NE(first, 0);
  EXPECT_EQ(text(first + 1, 40, 15), "Speler 2: vrij ");
  EXPECT_EQ(backend->tones().size(), 3u);  // the error beep for "x" and two for a lone Delete
}

TEST_F(JoinScreenTest, SeatsThatChangeWhileItStandsAreRedrawn) {
  // A phone takes seat 2 at tick 30, and Enter comes 10 ticks after. The hub wakes the wait when
  // the seats change: here an arrival without a key.
  backend->keyAt(30, "");
  backend->keyWhen(
      [&] {
        if (backend->tick() < 30) return false;
        desk.now.seats[1] = {true, true};
        desk.now.spectators = 1;
        return true;
      },
      enterKey, 10);
  double freeUntil = -1, takenFrom = -1;
  backend->onPresent([&] {
    if (text(13, 40, 15) == "Speler 2: vrij ") freeUntil = backend->tick();
    if (takenFrom < 0 && text(13, 40, 19) == "Speler 2: telefoon ") takenFrom = backend->tick();
  });
  ASSERT_TRUE(run(showJoinScreen));
  EXPECT_GE(freeUntil, 0);
  EXPECT_GE(takenFrom, 30);
  EXPECT_LT(takenFrom, 31);  // at once, not with the next key
  EXPECT_EQ(text(16, 40, 10), "Kijkers: 1");
}

TEST_F(JoinScreenTest, F2AtTheMainMenuShowsItOnlyWhenPhonesMayJoin) {
  backend->keyAt(5, functionKey(2));
  backend->keyAt(10, "9");
  joinDesk = nullptr;
  ASSERT_TRUE(run(showMainMenu));
  EXPECT_EQ(backend->tones().size(), 1u);  // refused, as before

  useDisplay(true);
  joinDesk = &desk;
  bool joinShown = false;
  backend->onPresent([&] { joinShown = joinShown || joinScreenShown(); });
  backend->keyAt(5, functionKey(2));
  backend->keyWhen([] { return joinScreenShown(); }, enterKey, 5);
  backend->keyWhen([] { return !joinScreenShown(); }, "9", 5);
  ASSERT_TRUE(run(showMainMenu));
  EXPECT_TRUE(joinShown);
  EXPECT_TRUE(backend->tones().empty());
  EXPECT_EQ(shell.menuChoice, 9);
  EXPECT_EQ(text(17, 31, 18), "9. Einde programma");  // the menu stands again
}

TEST_F(JoinScreenTest, NGivesTheRoomANewCodeAndTheScreenSaysWhenTypedCodesArePaused) {
  backend->keyAt(5, "n");
  backend->keyAt(10, enterKey);
  ASSERT_TRUE(run(showJoinScreen));
  EXPECT_EQ(desk.newRooms, 1);
  EXPECT_NE(rowOf("en tik daar de code in: PNRT", 40), 0);  // the whole card drawn again
  EXPECT_TRUE(backend->tones().empty());

  desk.now.typedCodesPaused = true;
  drawJoinScreen(desk.card(), desk.now, 0);
  EXPECT_NE(rowOf("Te veel foute codes: scan de QR-code", 40), 0);
}
