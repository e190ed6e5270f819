// The big screen for the phones' end-to-end test (phones.test.js): the real program with
// --phones on a pseudo-terminal, and line commands on stdin, each answered with one line that
// starts with the command's word. Between commands it keeps taking in what the program writes,
// so that the program's output never blocks (its clock would stand still). With NO_COLOR set the
// program gets it too.
//   screen            the 25 rows, as a JSON array
//   send HEX          bytes as typed, in hex ("0d" is Enter)
//   wait ROW COL TEXT true or false: TEXT stands at ROW, COL within ten seconds
//   cursor            true or false: the cursor shows (the answer field waits)
//   qr                what a QR scanner reads in the screen's half blocks
//   word              the words of the list whose letters the round's letter band lists
//   exit              the program's exit status, once it has ended
//   restart           true once the program, ended, is started again on the same port
//   signal N          sends signal N to the program
// Its runs listen on a port the system had free when the host started (a port of the program's
// own choosing keeps no room for a restart) and keep their state in a folder of the host's own
// (XDG_STATE_HOME), gone at its end.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "pty_terminal.h"
#include "qr_scan.h"
#include "words/word_list.h"

namespace {

std::string json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string screenJson(const PtyTerminal& terminal) {
  std::string out = "[";
  for (int row = 1; row <= terminal.rows(); ++row)
    out += (row > 1 ? "," : "") + json(terminal.row(row));
  return out + "]";
}

std::string fromHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// The screen as the half blocks show it, two modules a cell, light where a block's ink is;
// every other cell dark. Six pixels a module.
std::string qrOf(const PtyTerminal& terminal) {
  constexpr int scale = 6;
  int width = terminal.columns() * scale, height = 2 * terminal.rows() * scale;
  std::vector<std::uint8_t> grey;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::string glyph = terminal.cell(y / scale / 2 + 1, x / scale + 1).text;
      bool top = (y / scale) % 2 == 0;
      grey.push_back(glyph == "█" || glyph == (top ? "▀" : "▄") ? 255 : 0);
    }
  std::string text = scannedCodes(grey, width, height);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string sorted(std::string letters) {
  std::sort(letters.begin(), letters.end());
  return letters;
}

std::string wordsOfBand(const PtyTerminal& terminal) {
  std::string band;
  for (char c : terminal.row(14))
    if (c >= 'A' && c <= 'Z') band += c;
  std::string words;
  for (int i = 1; i <= game.wordCount; ++i)
    if (sorted(game.wordList[static_cast<std::size_t>(i)]) == sorted(band))
      words += " " + game.wordList[static_cast<std::size_t>(i)];
  return words;
}

bool lineWaiting() {
  pollfd in{STDIN_FILENO, POLLIN, 0};
  return poll(&in, 1, 0) > 0;
}

struct StateFolder {
  std::string path;
  StateFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "lh-pty-host-XXXXXX").string();
    if (mkdtemp(name.data())) path = name;
  }
  ~StateFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// A port of 127.0.0.1 that nobody listens on now.
std::string freePort() {
  int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bool found = bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
               getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0;
  close(probe);
  return found ? std::to_string(ntohs(address.sin_port)) : "0";
}

Launch withPhonesOn(const std::string& port, const StateFolder& state) {
  Launch launch{.environment = {"XDG_STATE_HOME=" + state.path},
                .arguments = {"--terminal", "--phones=" + port, "--phones-bind=127.0.0.1"}};
  if (const char* noColor = std::getenv("NO_COLOR"))  // a monochrome program
    launch.environment.push_back(std::string("NO_COLOR=") + noColor);
  return launch;
}

}  // namespace

int main() {
  game.wordCount = 775;
  loadWordList();
  StateFolder state;
  const Launch launch = withPhonesOn(freePort(), state);
  std::optional<PtyTerminal> running(std::in_place, launch);
  std::cout << "ready" << std::endl;
  for (std::string line;;) {
    PtyTerminal& terminal = *running;
    if (!lineWaiting()) {
      terminal.settle(10ms);
      continue;
    }
    if (!std::getline(std::cin, line)) return 0;
    std::istringstream words(line);
    std::string command;
    words >> command;
    std::cout << command << " ";
    if (command == "screen") {
      std::cout << screenJson(terminal);
    } else if (command == "send") {
      std::string hex;
      words >> hex;
      terminal.send(fromHex(hex));
    } else if (command == "wait") {
      int row = 0, column = 0;
      std::string text;
      words >> row >> column;
      std::getline(words >> std::ws, text);
      std::cout << (terminal.waitForTextAt(row, column, text, 10s) ? "true" : "false");
    } else if (command == "cursor") {
      std::cout << (terminal.cursorVisible() ? "true" : "false");
    } else if (command == "qr") {
      std::cout << qrOf(terminal);
    } else if (command == "word") {
      std::cout << wordsOfBand(terminal);
    } else if (command == "exit") {
      auto status = terminal.waitForExit(10s);
      std::cout << (status ? std::to_string(*status) : "none");
    } else if (command == "restart") {
      bool ended = terminal.waitForExit(10s).has_value();
      if (ended) running.emplace(launch);
      std::cout << (ended ? "true" : "false");
    } else if (command == "signal") {
      int number = 0;
      words >> number;
      terminal.signal(number);
    }
    std::cout << std::endl;
  }
}
