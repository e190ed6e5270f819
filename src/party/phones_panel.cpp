/*
 * Lays out the join card and the seats as one page of character cells: phonesPanel moves a row
 * counter downwards while PanelWriter turns each text into cells, cutting what runs past the right
 * edge or the bottom.
 */
#include "party/phones_panel.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

constexpr std::uint16_t grey = 0x07, white = 0x0F, yellow = 0x0E;

class PanelWriter {
 public:
  // Character in the low byte, attribute in the high one: a grey blank is 0x0720.
  explicit PanelWriter(SidePanel& panel) : panel_(panel) { panel_.fill(' ' | grey << 8); }

  void write(int row, int column, const std::string& text, std::uint16_t attribute) {
    if (row >= screenRows) return;
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < sidePanelColumns; ++i)
      panel_[static_cast<std::size_t>(row * sidePanelColumns + column) + i] =
          static_cast<unsigned char>(text[i]) | attribute << 8;
  }

  // A text wider than the panel starts at column 0 and loses its end in write.
  void centre(int row, const std::string& text, std::uint16_t attribute) {
    write(row, std::max(0, (sidePanelColumns - static_cast<int>(text.size())) / 2), text,
          attribute);
  }

 private:
  SidePanel& panel_;
};

}  // namespace

SidePanel phonesPanel(const JoinCard& card, const SeatsNow& seats) {
  SidePanel panel;
  PanelWriter writer(panel);
  int row = 0;
  // A code that would not fit is left out: the address still stands.
  bool qrFits = card.qr.size() <= 17 && !card.qr.empty() && card.qr[0].size() <= sidePanelColumns;
  if (qrFits)
    for (const std::string& line : card.qr) writer.centre(row++, line, white);
  // Incrementing first leaves a blank row: 17 QR lines fill rows 0 to 16, the address goes to 18,
  // and the spectators' line ends up on 24.
  writer.centre(++row, card.address, yellow);
  writer.centre(++row, "code " + card.code, yellow);
  ++row;
  for (int player = 1; player <= 3; ++player)
    writer.write(++row, 2,
                 "Speler " + std::to_string(player) + ": " +
                     seatText(seats.seats[static_cast<std::size_t>(player - 1)]),
                 grey);
  writer.write(++row, 2, "Kijkers: " + std::to_string(seats.spectators), grey);
  return panel;
}
