// Random phone traffic of every kind, valid and not, at every phase of scripted games: no key the
// hub gives the game is one its player could not press at that moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>

#include "hub_fixture.h"

namespace phones {
namespace {

using namespace std::chrono_literals;

class GateProperty : public HubCoreTest {
 protected:
  std::mt19937 random{4};
  Phase phase;
  std::set<int> digitsThisRound;
  int buzzes = 0;  // that reached the game
  int letters = 0;
  int pick(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  std::string randomFrame() {
    static const char* const verbs[] = {"join", "buzz", "key", "pong", "JOIN", "ping", ""};
    static const char* const keys[] = {"A",  "Z",  "Y",   "back", "enter", "a", "1",
                                       "2",  " ",  "esc", "\x1b", "J",     "N", "9",
                                       "\t", "\r", "\b",  "AB",   ""};
    switch (pick(7)) {
      case 0:
        return std::string("join ") + (pick(4) ? code : "ACDK") + " " + std::to_string(pick(5)) +
               (pick(2) ? " " + std::string(tokenLength - 1, '0') + std::to_string(1 + pick(9))
                        : "");
      case 1:
        return "buzz " + std::to_string(pick(3) ? ms(now) + pick(200) - 150 : pick(1000000));
      case 2:
      case 3:
        return std::string("key ") + keys[pick(std::size(keys))];
      case 4:
        return "pong " + std::to_string(pick(40)) + " " + std::to_string(ms(now));
      case 5:
        return std::string(verbs[pick(std::size(verbs))]) + " " + std::to_string(pick(99));
      default: {
        std::string junk(static_cast<std::size_t>(pick(300)), ' ');
        for (char& c : junk) c = static_cast<char>(random());
        return junk;
      }
    }
  }

  // A game's phases in order, with now and then a phase out of any order.
  Phase nextPhase() {
    Phase p = phase;
    if (pick(20) == 0) {
      p.screen = static_cast<Phase::Screen>(pick(7));
      p.players = pick(4);
      p.buzzOpen = pick(2);
      p.answering = pick(4);
      p.round = pick(11);
      p.standingStill = pick(8) == 0;
      return p;
    }
    p.standingStill = pick(15) == 0;
    switch (p.screen) {
      case Phase::Screen::round:
        if (p.buzzOpen && pick(4) == 0) {
          p.screen = Phase::Screen::answer;
          p.buzzOpen = false;
          p.answering = 1 + pick(std::max(1, p.players));
        } else if (p.points > 0) {
          --p.points;
        } else {
          p.screen = Phase::Screen::verdict;
        }
        return p;
      case Phase::Screen::answer:
        p.field += static_cast<char>('A' + pick(26));
        if (pick(5) == 0) p.screen = Phase::Screen::verdict;
        return p;
      case Phase::Screen::verdict:
        if (p.round == 10) {
          p.screen = Phase::Screen::result;
          return p;
        }
        return round(p.players, true, p.round + 1);
      case Phase::Screen::result:
        return Phase{};
      default:
        return pick(3) ? round(1 + pick(3)) : Phase{};
    }
  }

  void expectAllowed(const std::vector<std::string>& out, int fromSeat) {
    for (const std::string& key : out) {
      bool letter =
          key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || key == "\b" || key == "\r");
      bool digit = key == "1" || key == "2" || key == "3";
      if (digit) {
        int d = key[0] - '0';
        EXPECT_TRUE(phase.screen == Phase::Screen::round && phase.buzzOpen && d <= phase.players)
            << "buzz " << d << " in screen " << int(phase.screen);
        EXPECT_TRUE(digitsThisRound.empty()) << "a second buzz in round " << phase.round;
        digitsThisRound.insert(d);
        ++buzzes;
      } else {
        EXPECT_TRUE(letter) << "key " << int(key[0]);
        EXPECT_EQ(phase.screen, Phase::Screen::answer);
        EXPECT_TRUE(fromSeat == 0 || fromSeat == phase.answering) << "into another's field";
        EXPECT_NE(phase.answering, 0);
        ++letters;
      }
    }
  }
};

TEST_F(GateProperty, NoKeyOutsideWhatThePhaseAllowsReachesTheGame) {
  for (int step = 0; step < 300000; ++step) {
    now += std::chrono::milliseconds(pick(30));
    int what = pick(100);
    if (what < 8) {
      Phase next = nextPhase();
      // A new round, or the round going on without the winner's field: the race opens again.
      if (next.round != phase.round || next.screen != Phase::Screen::answer)
        digitsThisRound.clear();
      phase = next;
      hub.publish(phase);
      EXPECT_TRUE(keys().empty()) << "a key out of a change of phase";
    } else if (what < 12) {
      ConnectionId phone = 1 + pick(22);
      if (pick(2))
        hub.disconnect(phone);
      else
        hub.ping(phone, now);
    } else if (what < 16) {
      static const char* const keyboard[] = {"1", "2", "3", " ", "\r", "\t", "A", "\x1b", "J"};
      hub.keepKeyboardBuzz(keyboard[pick(std::size(keyboard))], now);
      expectAllowed(keys(), 0);
    } else if (what < 20) {
      hub.settle(now);
      expectAllowed(keys(), 0);
    } else {
      ConnectionId phone = 1 + pick(22);
      int seat = hub.seating().seatOf(phone);
      hub.receive(phone, randomFrame(), now);
      std::vector<std::string> out = keys();
      // A buzz may decide a race another phone won; letters come only from the field's owner.
      expectAllowed(out, seat);
    }
    if (HasFailure()) break;
  }
  // The traffic reached the game too, not only the gate's refusals.
  EXPECT_GT(buzzes, 50);
  EXPECT_GT(letters, 50);
  std::printf("%d buzzes and %d letters let through\n", buzzes, letters);
}

}  // namespace
}  // namespace phones
