// A hub on 127.0.0.1 for the phone page's browser test, played by lines on stdin:
//   phase screen=round players=2 buzz=1 answering=0 answered=1 round=1 points=27 field=AB still=0
//         score1=5 score2=5 score3=7 ranking=321 verdict=HET_WOORD word=AARDAPPEL
//         (underscores for blanks)
//   keys     prints "keys" and the keys taken since (BS for Backspace, CR for Enter)
//   seats    prints "seats" and per seat 0 free, 1 held, 2 connected
//   free N   frees seat N
//   quit     closes the hub and ends
// It first prints "address URL" and "code CODE".
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "phones/hub.h"

namespace {

phones::Phase parsePhase(std::istringstream& words) {
  phones::Phase phase;
  static const std::map<std::string, phones::Phase::Screen> screens = {
      {"join", phones::Phase::Screen::join},       {"menu", phones::Phase::Screen::menu},
      {"round", phones::Phase::Screen::round},     {"answer", phones::Phase::Screen::answer},
      {"verdict", phones::Phase::Screen::verdict}, {"result", phones::Phase::Screen::result}};
  std::string word;
  while (words >> word) {
    std::size_t is = word.find('=');
    std::string name = word.substr(0, is), value = word.substr(is + 1);
    if (name == "screen") phase.screen = screens.at(value);
    if (name == "players") phase.players = std::stoi(value);
    if (name == "buzz") phase.buzzOpen = value == "1";
    if (name == "answering") phase.answering = std::stoi(value);
    if (name == "round") phase.round = std::stoi(value);
    if (name == "points") phase.points = std::stoi(value);
    if (name == "field") phase.field = value;
    if (name == "answered") phase.answered = std::stoi(value);
    if (name == "word") phase.word = value;
    if (name == "still") phase.standingStill = value == "1";
    if (name == "score1") phase.scores[0] = std::stoi(value);
    if (name == "score2") phase.scores[1] = std::stoi(value);
    if (name == "score3") phase.scores[2] = std::stoi(value);
    if (name == "ranking")
      for (std::size_t i = 0; i < value.size() && i < 3; ++i) phase.ranking[i] = value[i] - '0';
    if (name == "verdict") {
      for (char& c : value)
        if (c == '_') c = ' ';
      phase.verdict = value;
    }
  }
  return phase;
}

}  // namespace

int main() {
  phones::Hub hub({.bindAddress = "127.0.0.1", .port = 0}, [] {});
  std::cout << "address " << hub.address() << "\ncode " << hub.roomCode() << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "phase") {
      hub.publish(parsePhase(words));
    } else if (command == "keys") {
      std::vector<std::string> keys;
      hub.takeKeys(keys);
      std::cout << "keys";
      for (const std::string& key : keys)
        std::cout << ' ' << (key == "\b" ? "BS" : key == "\r" ? "CR" : key);
      std::cout << std::endl;
    } else if (command == "seats") {
      std::cout << "seats";
      for (const phones::Seat& seat : hub.seats())
        std::cout << ' ' << (seat.connected ? 2 : seat.taken);
      std::cout << std::endl;
    } else if (command == "free") {
      int seat = 0;
      words >> seat;
      hub.freeSeat(seat);
    } else if (command == "quit") {
      break;
    }
  }
  return 0;
}
