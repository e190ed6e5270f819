#pragma once
// The join screen: how the players' phones find the game (a QR code, the address written out, a
// room code) and who sits where, kept up to date while it stands. Shown before the title screen
// when phones may join, and again on F2 at the main menu.
#include <array>
#include <string>
#include <vector>

#include "phones/hub.h"

// How phones find this room: the same until the host gives the room a new code.
struct JoinCard {
  std::vector<std::string> qr;  // the join address as rows of CP437 half blocks
  std::string address;          // as it is written out for typing
  std::string code;             // the room code, four letters
};

// Who sits where now, and how new phones may come in.
struct SeatsNow {
  std::array<phones::Seat, 3> seats{};
  int spectators = 0;
  std::string code = {};          // the room code in force: a new one means a new card
  bool typedCodesPaused = false;  // too many wrong codes: only the QR code admits for a while

  friend bool operator==(const SeatsNow&, const SeatsNow&) = default;
};

// The hub as the join screen sees it.
class JoinDesk {
 public:
  virtual ~JoinDesk() = default;
  virtual const JoinCard& card() const = 0;
  virtual SeatsNow seatsNow() const = 0;
  virtual void freeSeat(int player) = 0;  // 1-3
  // A new code and QR code: who has a seat keeps it, no one else comes in with the old ones.
  virtual void newRoom() = 0;
};

// The hub of this run, or null when phones may not join: then F2 stays a key the menu refuses.
extern JoinDesk* joinDesk;

// Draws the join screen and waits for Enter, redrawing the seats whenever they change; the
// seat's number and then Delete frees that seat, N gives the room a new code. Every other key
// gets the error beep.
void showJoinScreen();

// True while showJoinScreen runs.
bool joinScreenShown();

// A seat as the join screen writes it, twenty characters.
std::string seatText(const phones::Seat& seat);

void drawJoinScreen(const JoinCard& card, const SeatsNow& seats, int chosenSeat);
