#include "join_card.h"

#include <cctype>

namespace {

// The run of characters right after `label` for which `accepts` holds, at most `longest` long.
std::string after(const std::string& screen, const std::string& label, int (*accepts)(int),
                  std::size_t longest) {
  std::size_t at = screen.find(label);
  if (at == std::string::npos) return "";
  std::size_t from = at + label.size(), end = from;
  while (end < screen.size() && end - from < longest &&
         accepts(static_cast<unsigned char>(screen[end])))
    ++end;
  return screen.substr(from, end - from);
}

}  // namespace

std::optional<JoinCard> joinCardIn(const std::string& screen) {
  std::string port = after(screen, "http://127.0.0.1:", std::isdigit, 5);
  std::string code = after(screen, "de code in: ", std::isupper, 4);
  if (port.empty() || std::stoul(port) > 65535 || code.size() != 4) return std::nullopt;
  return JoinCard{static_cast<std::uint16_t>(std::stoul(port)), code};
}
