#pragma once
// The phones' panel beside the game: the QR code, the address, the room code and the seats, in
// the screen's cells, for the backends that have room for it.
#include "platform/side_panel.h"
#include "shell/join_screen.h"

SidePanel phonesPanel(const JoinCard& card, const SeatsNow& seats);
