#pragma once
// A hub core on plain data: phones are connection ids, time is a clock the test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phones/hub_core.h"

namespace phones {

class HubCoreTest : public ::testing::Test {
 protected:
  static constexpr const char* code = "ACDE";
  static constexpr const char* secret = "0123456789ABCDEFGHJK";
  HubCore hub{RoomKey(code, secret), [this] {
                std::string token = std::to_string(++tokens);
                return std::string(tokenLength - token.size(), '0') + token;
              }};
  int tokens = 0;
  Clock::time_point now = Clock::time_point() + std::chrono::hours(1);

  static Phase menu() { return Phase{}; }
  static Phase round(int players, bool buzzOpen = true, int number = 1) {
    Phase p;
    p.screen = Phase::Screen::round;
    p.players = players;
    p.buzzOpen = buzzOpen;
    p.round = number;
    p.points = 30;
    return p;
  }
  static Phase answer(int players, int player, int number = 1) {
    Phase p = round(players, false, number);
    p.screen = Phase::Screen::answer;
    p.answering = player;
    return p;
  }

  HubCore::Received send(ConnectionId phone, const std::string& frame) {
    return hub.receive(phone, frame, now);
  }
  // Joins and answers one ping at once, so the phone's clock is known (and equal to the hub's,
  // offset by `offsetMs`).
  void join(ConnectionId phone, int seat = 0, double offsetMs = 0) {
    ASSERT_EQ(send(phone, "join " + std::string(code) + " " + std::to_string(seat)),
              HubCore::Received::accepted);
    answerPing(phone, offsetMs, std::chrono::milliseconds(2));
  }
  void answerPing(ConnectionId phone, double offsetMs, Clock::duration roundTrip) {
    std::string ping = hub.ping(phone, now);
    std::string id = ping.substr(ping.find("\"id\":") + 5);
    id.pop_back();
    now += roundTrip / 2;
    std::string stamp = std::to_string(ms(now) + offsetMs);
    now += roundTrip / 2;
    hub.receive(phone, "pong " + id + " " + stamp, now);
  }
  static double ms(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
  }
  std::vector<std::string> keys() {
    std::vector<std::string> k;
    hub.takeKeys(k);
    return k;
  }
  // The frames sent to one phone (broadcasts included) since the last look.
  std::vector<std::string> framesTo(ConnectionId phone) {
    std::vector<std::string> frames;
    for (Outgoing& o : hub.takeOutgoing())
      if (o.to == 0 || o.to == phone) frames.push_back(o.text);
    return frames;
  }
};

}  // namespace phones
