// The phone's messages: each one of the list read whole, and anything else refused.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frame_check.h"
#include "phones/message.h"

namespace phones {
namespace {

TEST(PhoneMessage, ReadsEachMessageOfTheList) {
  auto join = parseMessage("join ACDE 2 0123456789abcdef0123456789abcdef");
  ASSERT_TRUE(join);
  EXPECT_EQ(join->kind, Message::Kind::join);
  EXPECT_EQ(join->code, "ACDE");
  EXPECT_EQ(join->seat, 2);
  EXPECT_EQ(join->token, "0123456789abcdef0123456789abcdef");

  auto bare = parseMessage("join WXYK 0");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->seat, 0);
  EXPECT_EQ(bare->token, "");

  // Letters no code uses still make a join, so that the phone hears that its code is wrong.
  for (const char* code : {"BSZI", "OLIV", "0123456789ABCDEFGHIJ"}) {
    auto offered = parseMessage(std::string("join ") + code + " 1");
    ASSERT_TRUE(offered) << code;
    EXPECT_EQ(offered->code, code);
  }

  auto buzz = parseMessage("buzz 12345.678");
  ASSERT_TRUE(buzz);
  EXPECT_EQ(buzz->kind, Message::Kind::buzz);
  EXPECT_NEAR(buzz->stamp, 12345.678, 1e-9);

  auto pong = parseMessage("pong 4294967295 7");
  ASSERT_TRUE(pong);
  EXPECT_EQ(pong->id, 4294967295u);
  EXPECT_EQ(pong->stamp, 7);

  auto play = parseMessage("play 3");
  ASSERT_TRUE(play);
  EXPECT_EQ(play->kind, Message::Kind::play);
  EXPECT_EQ(play->seat, 3);

  for (auto [frame, key] :
       {std::pair{"key A", "A"}, {"key Z", "Z"}, {"key back", "\b"}, {"key enter", "\r"}}) {
    auto m = parseMessage(frame);
    ASSERT_TRUE(m) << frame;
    EXPECT_EQ(m->key, key);
  }
}

TEST(PhoneMessage, RefusesEverythingElse) {
  const std::string token(32, 'a');
  for (const std::string& frame : std::vector<std::string>{"",
                                                           " ",
                                                           "join",
                                                           "join ACDE",
                                                           "join acde 1",
                                                           "join ACD1 1",
                                                           "join 0123456789abcdefghij 1",
                                                           "join 0123456789ABCDEFGHI 1",
                                                           "join ACDE 4",
                                                           "join ACDE 01",
                                                           "join ACDE -1",
                                                           "join ACDE 1 " + token.substr(1),
                                                           "join ACDE 1 " + std::string(32, 'A'),
                                                           "join ACDE 1 " + token + " x",
                                                           "join  ACDE 1",
                                                           "join ACDE 1 ",
                                                           "buzz",
                                                           "buzz -1",
                                                           "buzz 1e3",
                                                           "buzz 1.",
                                                           "buzz .5",
                                                           "buzz 1.1234567",
                                                           "buzz 1234567890123",
                                                           "buzz nan",
                                                           "buzz inf",
                                                           "buzz 1 2",
                                                           "key",
                                                           "key a",
                                                           "key AB",
                                                           "key 1",
                                                           "key Escape",
                                                           "key \x1b",
                                                           "key back ",
                                                           "pong 1",
                                                           "pong 4294967296 1",
                                                           "pong x 1",
                                                           "pong 1 1 1",
                                                           "play",
                                                           "play 4",
                                                           "play 01",
                                                           "play 1 1",
                                                           "BUZZ 1",
                                                           "hello",
                                                           "buzz\t1",
                                                           std::string("key A\0", 6),
                                                           "key " + std::string(300, 'A')}) {
    EXPECT_FALSE(parseMessage(frame)) << '"' << frame << '"';
  }
}

// Random frames, and real ones with random damage: the parser never reads past its input, never
// crashes, and what it accepts is always a message of the list with fields in range. The fuzzer's
// entry point checks the same (message_fuzz.cpp); this is its deterministic form in every run.
TEST(PhoneMessage, RandomFramesGiveOnlyMessagesOfTheList) {
  std::mt19937 random(18);
  const std::string seeds[] = {"join ACDE 1 0123456789abcdef0123456789abcdef",
                               "join 0123456789ABCDEFGHJK 0",
                               "buzz 123.5",
                               "key A",
                               "key enter",
                               "key back",
                               "pong 12 99.25",
                               "play 0"};
  int accepted = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string frame = seeds[random() % std::size(seeds)];
    int damage = static_cast<int>(random() % 4);
    for (int d = 0; d < damage; ++d) {
      std::size_t at = random() % (frame.size() + 1);
      char c = static_cast<char>(random() % 4 ? "0123456789 .abcdefACDEZ"[random() % 23]
                                              : random() % 256);
      switch (random() % 3) {
        case 0:
          frame.insert(at, 1, c);
          break;
        case 1:
          if (at < frame.size()) frame[at] = c;
          break;
        default:
          if (at < frame.size()) frame.erase(at, 1);
      }
    }
    if (random() % 50 == 0) frame.assign(random() % 400, static_cast<char>(random()));
    accepted += checkFrame(frame);
  }
  EXPECT_GT(accepted, 50000);  // the damage left many frames whole: both paths were taken
}

}  // namespace
}  // namespace phones
