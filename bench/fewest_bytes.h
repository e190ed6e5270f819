#pragma once
// The fewest bytes any program could send to a terminal (xterm's sequences) to turn one screen
// into the next: for each run of changed cells on a row the shortest way to move the cursor there
// (or to write over the unchanged cells between), the UTF-8 bytes of its glyphs, and a colour
// sequence only where the colours change.
#include <cstddef>
#include <optional>
#include <tuple>
#include <vector>

#include "pty_terminal.h"

class FewestBytes {
 public:
  explicit FewestBytes(int columns) : columns_(columns) {}

  // The bytes of the change; the cursor and the colours are carried from the change before, where
  // a program that sent it would have left them. The first change starts wherever it likes.
  std::size_t between(const std::vector<Cell>& before, const std::vector<Cell>& after);

 private:
  using Style = std::tuple<int, int, bool, bool, bool, bool>;  // colours, attributes
  struct Position {
    int row, column;
  };
  static Style styleOf(const Cell& cell);
  std::size_t reach(int row, int column, const std::vector<Cell>& after) const;

  int columns_;
  std::optional<Position> cursor_;
  std::optional<Style> pen_;
};
