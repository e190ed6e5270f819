// The hub without the network: seats, the gate by phase, held letters, the buzz race.
#include <gtest/gtest.h>

#include <algorithm>

#include "hub_fixture.h"
#include "phones/phone_text.h"
#include "phones/room_code.h"

namespace phones {
namespace {

using namespace std::chrono_literals;
using Received = HubCore::Received;

TEST(RoomCode, IsFourUnambiguousLettersAndAnyNumberMakesOne) {
  for (std::uint32_t r : {0u, 1u, 17u, 83520u, 0xffffffffu, 123456789u}) {
    std::string code = makeRoomCode(r);
    EXPECT_TRUE(isRoomCode(code)) << code;
  }
  EXPECT_NE(makeRoomCode(1), makeRoomCode(2));
  for (std::string_view bad : {"ACD", "ACDEF", "acde", "ACDI", "ACD0", "OLIS"})
    EXPECT_FALSE(isRoomCode(bad)) << bad;
}

TEST_F(HubCoreTest, TheFirstThreePhonesSitTheFourthWatchesAndAFullRoomRefuses) {
  EXPECT_EQ(send(1, "join ACDE 2"), Received::accepted);
  EXPECT_EQ(send(2, "join ACDE 2"), Received::accepted);  // taken: the first free one
  EXPECT_EQ(send(3, "join ACDE 0"), Received::accepted);
  EXPECT_EQ(send(4, "join ACDE 1"), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(1), 2);
  EXPECT_EQ(hub.seating().seatOf(2), 1);
  EXPECT_EQ(hub.seating().seatOf(3), 3);
  EXPECT_EQ(hub.seating().seatOf(4), 0);
  for (ConnectionId phone = 5; phone < 5 + maxSpectators - 1; ++phone)
    EXPECT_EQ(send(phone, "join ACDE 0"), Received::accepted);
  EXPECT_EQ(hub.seating().spectators(), maxSpectators);
  EXPECT_EQ(send(100, "join ACDE 0"), Received::full);
  EXPECT_EQ(send(101, "join ACDK 0"), Received::wrongCode);
  EXPECT_EQ(send(102, "buzz 1"), Received::notJoined);
  EXPECT_EQ(send(1, "join ACDE 0"), Received::dropped);  // once is enough
  EXPECT_EQ(send(1, "hello"), Received::notAMessage);
}

TEST_F(HubCoreTest, APhoneThatFallsSilentIsAwayUntilItIsHeardAgain) {
  join(1, 1);
  join(2, 2);
  hub.takeWake();
  now += 3s;
  hub.ping(1, now);
  answerPing(2, 0, 2ms);
  EXPECT_TRUE(hub.seats()[0].connected);  // a ping unanswered for a while is no silence yet
  EXPECT_FALSE(hub.takeWake());
  now += 2s;
  hub.ping(1, now);
  hub.ping(2, now);
  EXPECT_FALSE(hub.seats()[0].connected);
  EXPECT_TRUE(hub.seats()[0].taken);
  EXPECT_TRUE(hub.seats()[1].connected);
  EXPECT_TRUE(hub.takeWake());  // the panel shows it
  std::vector<std::string> frames = framesTo(2);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frames.back().find(R"("seats":[1,2,0])"), std::string::npos) << frames.back();
  answerPing(1, 0, 2ms);
  EXPECT_TRUE(hub.seats()[0].connected);
  EXPECT_TRUE(hub.takeWake());
}

TEST_F(HubCoreTest, ATokenGivesTheSeatBackUntilTheHostFreesIt) {
  join(1, 3);
  std::vector<std::string> frames = framesTo(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front(), seatText(3, std::string(tokenLength - 1, '0') + "1"));
  const std::string token = std::string(tokenLength - 1, '0') + "1";
  hub.disconnect(1);
  EXPECT_TRUE(hub.seating().seats()[2].taken);
  EXPECT_FALSE(hub.seating().seats()[2].connected);
  EXPECT_EQ(send(2, "join ACDE 3"), Received::accepted);  // held for the token: another seat
  EXPECT_EQ(hub.seating().seatOf(2), 1);
  EXPECT_EQ(send(3, "join ACDE 1 " + token), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(3), 3);
  // A reload before the old connection has closed: the new one sits, the old one watches.
  EXPECT_EQ(send(4, "join ACDE 0 " + token), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(4), 3);
  EXPECT_EQ(hub.seating().seatOf(3), 0);
  hub.freeSeat(3);
  EXPECT_EQ(hub.seating().seatOf(4), 0);
  EXPECT_FALSE(hub.seating().seats()[2].taken);
  // The freed token is ended for good: it watches, though seats are free, and a new token is
  // not handed to it (that would seat it with the next join).
  EXPECT_EQ(send(5, "join ACDE 3 " + token), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(5), 0);
  EXPECT_EQ(hub.seating().tokenOf(5), token);
  EXPECT_EQ(hub.seating().tokens().ended, std::vector<std::string>{token});
}

// The phone the host sent away may not take the seat back by "Meespelen"; another watcher may.
TEST_F(HubCoreTest, TheFreedPhoneDoesNotSitAgainByPlayingAnotherWatcherDoes) {
  join(1, 1);
  join(2, 2);
  join(3, 3);
  join(4);
  hub.freeSeat(1);
  EXPECT_EQ(send(1, "play 1"), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(1), 0);
  EXPECT_EQ(send(4, "play 1"), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(4), 1);
}

TEST_F(HubCoreTest, ANewCodeShutsOutTheOldOnesButTheSeatedComeBackByTheirTokens) {
  join(1, 2);
  const std::string token = hub.seating().tokenOf(1);
  hub.takeRoomChanged();
  hub.setRoom(RoomKey("PNRT", "ZYXWVUTSRQPNMKJHGFED"));
  EXPECT_TRUE(hub.takeRoomChanged());
  hub.disconnect(1);
  EXPECT_EQ(send(2, "join ACDE 0"), Received::wrongCode);
  EXPECT_EQ(send(3, std::string("join ") + secret + " 0"), Received::wrongCode);
  EXPECT_EQ(send(4, "join ACDE 0 " + token), Received::accepted);  // the old code and its token
  EXPECT_EQ(hub.seating().seatOf(4), 2);
  EXPECT_EQ(send(5, "join ZYXWVUTSRQPNMKJHGFED 0"), Received::accepted);
  EXPECT_EQ(send(6, "join PNRT 0"), Received::accepted);
}

// Every offered code is told as right or wrong, whatever its letters, and the QR code's secret
// admits by itself.
TEST_F(HubCoreTest, ACodeOfLettersNoCodeUsesIsWrongAndTheSecretAdmits) {
  for (const char* code : {"BSZI", "OLQV", "ACDF"})
    EXPECT_EQ(send(1, std::string("join ") + code + " 0"), Received::wrongCode) << code;
  EXPECT_EQ(send(2, "join 0123456789ABCDEFGHJX 0"), Received::wrongCode);
  EXPECT_EQ(send(3, std::string("join ") + secret + " 2"), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(3), 2);
}

TEST_F(HubCoreTest, TypedCodesAreRationedBeforeTheyAreLookedAt) {
  hub.connect(1, "10.0.0.1");
  for (int slip = 0; slip <= CodeGuard::freeSlips; ++slip)
    EXPECT_EQ(send(1, "join ACDF 0"), Received::wrongCode) << slip;
  // Now the address waits: not even the right code is looked at.
  EXPECT_EQ(send(1, "join ACDE 0"), Received::codeWait);
  now += CodeGuard::firstWait;
  EXPECT_EQ(send(1, "join ACDE 0"), Received::accepted);

  // Many addresses with a wrong code each use up the hub's allowance: then typed codes are
  // refused for everyone, the right one too, while the secret and the seats' tokens admit.
  const std::string token = hub.seating().tokenOf(1);
  hub.disconnect(1);
  ConnectionId phone = 100;
  for (Received r = Received::wrongCode; r == Received::wrongCode; ++phone) {
    hub.connect(phone, "10.0.1." + std::to_string(phone));
    r = send(phone, "join ACDF 0");
    ASSERT_LT(phone, 200u) << "the hub took every guess";
    if (r != Received::wrongCode) {
      EXPECT_EQ(r, Received::codesPaused);
    }
  }
  EXPECT_TRUE(hub.typedCodesPaused(now));
  hub.connect(phone, "10.0.2.1");
  EXPECT_EQ(send(phone, "join ACDE 0"), Received::codesPaused);
  EXPECT_EQ(send(phone + 1, std::string("join ") + secret + " 0"), Received::accepted);
  EXPECT_EQ(send(phone + 2, "join ACDE 0 " + token), Received::accepted);
  EXPECT_EQ(hub.seating().seatOf(phone + 2), 1);
  now += CodeGuard::pause;
  EXPECT_FALSE(hub.typedCodesPaused(now));
  EXPECT_EQ(send(phone, "join ACDE 0"), Received::accepted);
}

TEST_F(HubCoreTest, AFreedSeatGoesToTheFirstWatcherWhoAsksAndTheFreedPhoneHearsWhy) {
  for (ConnectionId phone = 1; phone <= 5; ++phone) join(phone);
  EXPECT_EQ(send(4, "play 0"), Received::accepted);  // nothing free: still watching
  EXPECT_EQ(hub.seating().seatOf(4), 0);
  EXPECT_EQ(send(1, "play 0"), Received::dropped);  // already sits
  framesTo(0);
  const std::string freedToken = hub.seating().tokenOf(3);
  hub.freeSeat(3);
  EXPECT_EQ(framesTo(3).front(), seatText(0, freedToken, "freed"));
  EXPECT_EQ(send(5, "play 1"), Received::accepted);  // seat 1 is taken: the free one
  EXPECT_EQ(send(4, "play 0"), Received::accepted);  // too late
  EXPECT_EQ(hub.seating().seatOf(5), 3);
  EXPECT_EQ(hub.seating().seatOf(4), 0);
  EXPECT_NE(hub.seating().tokenOf(5), freedToken);
  EXPECT_TRUE(hub.takeWake());
  std::vector<std::string> frames = framesTo(5);
  EXPECT_NE(std::find(frames.begin(), frames.end(), seatText(3, hub.seating().tokenOf(5))),
            frames.end());
  hub.disconnect(5);
  EXPECT_EQ(send(6, "join ACDE 0 " + freedToken), Received::accepted);  // the old token: watches
  EXPECT_EQ(hub.seating().seatOf(6), 0);
}

TEST_F(HubCoreTest, APhoneBuzzesOnlyWhileTheRoundWaitsForItsPlayer) {
  join(1, 1);
  join(2, 2);
  join(3, 3);
  struct Case {
    Phase phase;
    ConnectionId phone;
    std::vector<std::string> expected;
  };
  Phase still = round(3);
  still.standingStill = true;
  for (const Case& c : std::vector<Case>{
           {menu(), 1, {}},
           {round(3, false), 1, {}},
           {answer(3, 2), 1, {}},
           {still, 1, {}},
           {round(2), 3, {}},  // past the game's player count: watches this game
           {round(3, true, 2), 3, {"3"}},
           {round(1, true, 3), 1, {"1"}},
       }) {
    hub.publish(c.phase);
    send(c.phone, "buzz " + std::to_string(ms(now)));
    now += 200ms;
    hub.settle(now);
    EXPECT_EQ(keys(), c.expected) << "round " << c.phase.round << " phone " << c.phone;
  }
}

TEST_F(HubCoreTest, LettersGoOnlyIntoThePlayersOwnOpenField) {
  join(1, 1);
  join(2, 2);
  hub.publish(answer(2, 2));
  for (const char* frame : {"key A", "key back", "key enter"}) send(1, frame);
  EXPECT_TRUE(keys().empty());
  for (const char* frame : {"key A", "key back", "key enter"}) send(2, frame);
  EXPECT_EQ(keys(), (std::vector<std::string>{"A", "\b", "\r"}));
  hub.publish(round(2, true, 2));
  send(2, "key B");
  EXPECT_TRUE(keys().empty());
}

// As the keyboard's keys before the field stands are discarded: sent with the buzz, while the
// entry box is drawn, under the abort dialog over the field; and a burst is cut as the PC's
// type-ahead cuts it.
TEST_F(HubCoreTest, LettersBeforeTheFieldStandsAreDroppedAndABurstIsCutAtFifteen) {
  join(1, 1);
  hub.publish(round(2));
  send(1, "buzz " + std::to_string(ms(now)));
  send(1, "key K");  // in the instant of the buzz
  EXPECT_EQ(keys(), std::vector<std::string>{"1"});
  send(1, "key L");
  hub.publish(answer(2, 0));  // the entry box is drawn; the field does not wait for keys yet
  send(1, "key A");
  hub.publish(answer(2, 1));
  send(1, "key B");
  hub.publish(answer(2, 0));  // the abort dialog over the field
  send(1, "key Z");
  send(1, "key Z");
  hub.publish(answer(2, 1));  // N: the field again
  EXPECT_EQ(keys(), std::vector<std::string>{"B"});
  for (int i = 0; i < 23; ++i) send(1, "key C");
  EXPECT_EQ(keys(), std::vector<std::string>(15, "C"));
}

TEST_F(HubCoreTest, TheEarlierPressWinsThoughItArrivesLaterAndTheOtherIsLate) {
  join(1, 1, 5000);  // phone clocks far from the hub's
  join(2, 2, -300);
  answerPing(2, -300, 40ms);  // a slower link: others wait for it
  hub.publish(round(2));
  framesTo(1);
  const Clock::time_point pressedFirst = now;
  now += 5ms;
  send(1, "buzz " + std::to_string(ms(now) + 5000));  // pressed 5 ms after the other phone
  EXPECT_TRUE(keys().empty());                        // phone 2 may still be on its way
  now += 15ms;
  send(2, "buzz " + std::to_string(ms(pressedFirst) - 300));
  hub.settle(now + 100ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"2"});
  std::vector<std::string> toPhone1 = framesTo(1);
  EXPECT_NE(std::find(toPhone1.begin(), toPhone1.end(), lateText()), toPhone1.end());
  send(1, "buzz " + std::to_string(ms(now) + 5000));
  EXPECT_TRUE(keys().empty());  // one winner a round
}

// Both links take 1 ms each way, so a stamp counts from at most 2 ms before its arrival.
TEST_F(HubCoreTest, AStampCountsOnlyAsFarBackAsThePhonesOwnLinkCouldTake) {
  join(1, 1);
  join(2, 2);
  hub.publish(round(2));
  send(2, "buzz " + std::to_string(ms(now - 1ms)));
  now += 2ms;
  send(1, "buzz 0");  // claims a press an hour ago: counts from 1 ms after phone 2's press
  hub.settle(now + 200ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"2"});
  hub.publish(round(2, true, 2));
  send(2, "buzz " + std::to_string(ms(now)));
  now += 1ms;
  send(1, "buzz 0");  // within its link's reach: it may have pressed first
  hub.settle(now + 200ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"1"});
}

// A page that stamps one pong in four 250 ms early, and its presses as early as it can: its
// lies are thrown out, so it neither wins a press made 20 ms after the honest one nor makes the
// honest one wait for it.
TEST_F(HubCoreTest, ADoctoredPageGainsNoEdgeAndHoldsNoOneUp) {
  ASSERT_EQ(send(1, "join ACDE 1"), Received::accepted);
  ASSERT_EQ(send(2, "join ACDE 2"), Received::accepted);
  for (int i = 0; i < 16; ++i) {
    const Clock::duration leg = std::chrono::microseconds(2000 + 500 * (i % 5));
    answerPing(1, 0, 2 * leg);
    answerPing(2, i % 4 == 3 ? -250 : 0, 2 * leg);
  }
  hub.publish(round(2));
  const Clock::time_point honest = now;
  now += 3ms;
  send(1, "buzz " + std::to_string(ms(honest)));
  now = honest + 23ms;
  send(2, "buzz " + std::to_string(ms(honest + 20ms) - 250));
  hub.settle(now);
  EXPECT_EQ(keys(), std::vector<std::string>{"1"});
  // Alone, the honest press is decided within 10 ms of its arrival.
  hub.publish(round(2, true, 2));
  const Clock::time_point pressed = now;
  now += 3ms;
  send(1, "buzz " + std::to_string(ms(pressed)));
  ASSERT_TRUE(hub.deadline());
  EXPECT_LE(*hub.deadline() - now, 10ms);
}

// Nothing overtakes a press while it is judged: a phone's letters that arrive meanwhile reach
// the gate as long after the verdict as they came after the press, so that the field takes what
// it would have taken without the wait, whatever the other phones' links.
TEST_F(HubCoreTest, LettersSentWhileABuzzIsJudgedKeepTheirDistanceFromIt) {
  join(1, 1);
  join(2, 2);
  answerPing(2, 0, 40ms);  // others wait 21 ms for phone 2's presses
  hub.publish(round(2));
  const Clock::time_point pressed = now;
  send(1, "buzz " + std::to_string(ms(pressed)));
  now = pressed + 1ms;
  send(1, "key K");  // with the buzz: before the field stands
  now = pressed + 15ms;
  send(1, "key A");  // once the field stands
  ASSERT_EQ(hub.deadline(), pressed + 21ms);
  hub.settle(pressed + 21ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"1"});
  hub.settle(pressed + 22ms);
  hub.publish(answer(2, 1));
  EXPECT_EQ(hub.deadline(), pressed + 36ms);
  hub.settle(pressed + 36ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"A"});
}

// A phone that has not answered a ping yet counts its presses from their arrival, so nobody
// waits for one of its presses to come in.
TEST_F(HubCoreTest, APhoneNotYetSyncedHoldsNoBuzzUp) {
  join(2, 2);
  ASSERT_EQ(send(1, "join ACDE 1"), Received::accepted);
  hub.publish(round(2));
  send(2, "buzz " + std::to_string(ms(now)));
  EXPECT_EQ(keys(), std::vector<std::string>{"2"});
  hub.publish(round(2, true, 2));
  EXPECT_TRUE(hub.keepKeyboardBuzz("1", now));
  EXPECT_TRUE(keys().empty());  // phone 2 may have pressed earlier: 2 ms
  hub.settle(now + 2ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"1"});
}

// The winner's digit the game never took: an Escape before it (the abort dialog discards it),
// or a full buffer (the step goes on without it). The round takes a buzz again.
TEST_F(HubCoreTest, ADecidedBuzzTheGameNeverTookOpensTheRaceAgain) {
  join(1, 1);
  join(2, 2);
  for (int number : {1, 2}) {
    Phase nextStep = round(2, true, number);
    nextStep.points = 29;
    const Phase after = number == 1 ? round(2, false, number) : nextStep;  // the dialog, or not
    hub.publish(round(2, true, number));
    send(1, "buzz " + std::to_string(ms(now)));
    hub.settle(now + 10ms);
    EXPECT_EQ(keys(), std::vector<std::string>{"1"});
    hub.publish(after);
    hub.publish(nextStep);
    now += 1s;
    send(2, "buzz " + std::to_string(ms(now)));
    hub.settle(now + 10ms);
    EXPECT_EQ(keys(), std::vector<std::string>{"2"}) << "round " << number;
  }
}

// A race decided after the game's last look of the round: its digit would reach the verdict's
// Escape check, or the next round's first look.
TEST_F(HubCoreTest, ADigitTheGameHasNotTakenGoesWithThePhase) {
  join(1, 1);
  join(2, 2);
  Phase verdict = round(2, false);
  verdict.screen = Phase::Screen::verdict;
  int number = 1;
  for (const Phase& after : {verdict, round(2, true, 3)}) {
    hub.publish(round(2, true, number++));
    send(1, "buzz " + std::to_string(ms(now)));
    hub.settle(now + 10ms);
    hub.publish(after);
    EXPECT_TRUE(keys().empty()) << "screen " << int(after.screen);
    hub.publish(menu());
  }
}

TEST_F(HubCoreTest, KeyboardBuzzesRaceThePhonesOnlyWhileAPhoneIsConnected) {
  hub.publish(round(3));
  EXPECT_FALSE(hub.keepKeyboardBuzz("1", now));  // no phone: the key goes on as it is
  join(2, 2);
  answerPing(2, 0, 30ms);
  hub.publish(round(3, true, 2));
  EXPECT_FALSE(hub.keepKeyboardBuzz("A", now));
  EXPECT_TRUE(hub.keepKeyboardBuzz("\t", now));  // player 3 at the keyboard
  EXPECT_TRUE(keys().empty());                   // the phone may have pressed earlier
  now += 10ms;
  send(2, "buzz " + std::to_string(ms(now - 5ms)));
  EXPECT_TRUE(hub.keepKeyboardBuzz(" ", now));  // kept: a later press never overtakes
  hub.settle(now + 100ms);
  EXPECT_EQ(keys(), std::vector<std::string>{"3"});
  hub.publish(answer(3, 3, 2));
  EXPECT_FALSE(hub.keepKeyboardBuzz("2", now));  // no race in the field: Enter is Enter
  hub.publish(round(1, true, 3));
  EXPECT_FALSE(hub.keepKeyboardBuzz("\r", now));  // one player: the game beeps as it does
}

TEST_F(HubCoreTest, WithNoPhoneAPhaseTellsNoOneAndTheFirstPhoneHearsItOnJoining) {
  EXPECT_FALSE(hub.publish(round(2)));
  EXPECT_TRUE(hub.takeOutgoing().empty());
  join(1);
  std::vector<std::string> frames = framesTo(1);
  ASSERT_FALSE(frames.empty());
  EXPECT_NE(frames.back().find(R"("screen":"round")"), std::string::npos) << frames.back();
}

TEST_F(HubCoreTest, TheStateGoesOutOnlyWhenItChangesAndTheNewestReplacesAWaitingOne) {
  join(1);
  hub.takeOutgoing();
  EXPECT_TRUE(hub.publish(round(2)));
  EXPECT_FALSE(hub.publish(round(2)));
  EXPECT_TRUE(hub.publish(answer(2, 1)));
  EXPECT_FALSE(hub.publish(answer(2, 1)));
  std::vector<Outgoing> out = hub.takeOutgoing();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NE(out[0].text.find(R"("screen":"answer")"), std::string::npos);
  // The game shows no answer time left, so neither does a phone.
  EXPECT_EQ(out[0].text.find("left"), std::string::npos);
}

TEST(PhoneText, TheStateCarriesOnlyPrintableAsciiAndIsQuotedSafely) {
  Phase p;
  p.verdict = "HET \"WOORD\" \\ \x01\xc9";
  std::string text = stateText(p, {}, 0);
  EXPECT_NE(text.find(R"("verdict":"HET \"WOORD\" \\ ")"), std::string::npos) << text;
}

}  // namespace
}  // namespace phones
