#include "shell/failure_screen.h"

#include <cstddef>
#include <vector>

#include "console/console.h"
#include "shell/pending_keys.h"

namespace {

constexpr int textLeft = 3, textWidth = 76;

// Lines of at most `width` characters, broken at blanks where there are any.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start + width;
    if (end >= text.size()) {
      end = text.size();
    } else if (std::size_t blank = text.rfind(' ', end);
               blank != std::string::npos && blank > start) {
      end = blank;
    }
    lines.push_back(text.substr(start, end - start));
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
  }
  return lines;
}

}  // namespace

void showFailure(const std::string& text) {
  console.setColor(7, 0);
  console.clearScreen();
  int row = 10;
  for (const std::string& line : wrapped(text, textWidth)) {
    console.locate(row++, textLeft, false);
    console.print(line);
  }
  console.locate(row + 1, textLeft, false);
  console.print("Druk op een toets om te stoppen.");
  discardPendingKeys();
  while (console.pollKey().empty()) {
  }
}
