#include "fewest_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

std::size_t digits(int n) {
  return std::to_string(n).size();
}

// ESC [ n and a final byte; n is left out where it is 1.
std::size_t csi(int n) {
  return n == 1 ? 3 : 3 + digits(n);
}

std::size_t horizontal(int from, int to) {
  if (from == to) return 0;
  if (to == 0 || to == from - 1) return 1;                 // CR, BS
  return std::min(csi(std::abs(to - from)), csi(to + 1));  // CUF or CUB, CHA
}

std::size_t vertical(int from, int to) {
  if (from == to) return 0;
  if (to == from + 1) return 1;  // LF, which keeps the column with output newline mapping off
  return std::min(csi(std::abs(to - from)), csi(to + 1));  // CUD or CUU, VPA
}

std::size_t address(int row, int column) {  // CUP, 1-based numbers, a 1 left out at the end
  if (column == 0) return row == 0 ? 3 : 3 + digits(row + 1);
  return 4 + digits(row + 1) + digits(column + 1);
}

std::string colour(int number, bool background) {
  if (number < 0) return background ? "49" : "39";
  if (number < 8) return (background ? "4" : "3") + std::to_string(number);
  return (background ? "10" : "9") + std::to_string(number - 8);
}

// SGR from one style to another: the changed parts alone, or a reset and every part that is not
// the default.
template <typename Style>
std::size_t sgr(const Style& from, const Style& to) {
  if (from == to) return 0;
  auto [fg, bg, bold, underline, blink, reverse] = to;
  std::vector<std::string> changes, parts;
  auto attribute = [&](bool was, bool is, const char* on, const char* off) {
    if (was != is) changes.push_back(is ? on : off);
    if (is) parts.push_back(on);
  };
  if (std::get<0>(from) != fg) changes.push_back(colour(fg, false));
  if (std::get<1>(from) != bg) changes.push_back(colour(bg, true));
  if (fg >= 0) parts.push_back(colour(fg, false));
  if (bg >= 0) parts.push_back(colour(bg, true));
  attribute(std::get<2>(from), bold, "1", "22");
  attribute(std::get<3>(from), underline, "4", "24");
  attribute(std::get<4>(from), blink, "5", "25");
  attribute(std::get<5>(from), reverse, "7", "27");
  auto length = [](const std::vector<std::string>& list) {
    std::size_t total = 0;
    for (const auto& part : list) total += part.size() + 1;  // each with its separator
    return total;
  };
  std::size_t changed = 2 + length(changes);  // ESC [ parts separated by ; and m
  std::size_t reset = 3 + length(parts);      // ESC [ ; parts m: the empty first part resets
  return std::min(changed, reset);
}

}  // namespace

FewestBytes::Style FewestBytes::styleOf(const Cell& cell) {
  return {cell.foreground, cell.background, cell.bold, cell.underline, cell.blink, cell.reverse};
}

// From the cursor to row, column: the shortest move, or on the same row the glyphs of the cells
// between written again where they have the pen's colours.
std::size_t FewestBytes::reach(int row, int column, const std::vector<Cell>& after) const {
  if (!cursor_) return 0;
  auto [fromRow, fromColumn] = *cursor_;
  std::size_t move =
      std::min(address(row, column), vertical(fromRow, row) + horizontal(fromColumn, column));
  if (fromRow != row || fromColumn > column) return move;
  std::size_t over = 0;
  for (int c = fromColumn; c < column && over < move; ++c) {
    const Cell& cell = after[static_cast<std::size_t>(row * columns_ + c)];
    if (styleOf(cell) != pen_) return move;
    over += cell.text.size();
  }
  return std::min(move, over);
}

std::size_t FewestBytes::between(const std::vector<Cell>& before, const std::vector<Cell>& after) {
  auto changed = [&](std::size_t i) {
    const Cell &a = before[i], &b = after[i];
    return a.text != b.text || styleOf(a) != styleOf(b);
  };
  std::size_t bytes = 0;
  int rows = static_cast<int>(after.size()) / columns_;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns_;) {
      auto at = [&](int c) { return static_cast<std::size_t>(row * columns_ + c); };
      if (!changed(at(column))) {
        ++column;
        continue;
      }
      bytes += reach(row, column, after);
      for (; column < columns_ && changed(at(column)); ++column) {
        Style style = styleOf(after[at(column)]);
        if (pen_) bytes += sgr(*pen_, style);
        pen_ = style;
        bytes += after[at(column)].text.size();
      }
      cursor_ = Position{row, std::min(column, columns_ - 1)};
    }
  return bytes;
}
