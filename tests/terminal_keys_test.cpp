// The bytes a terminal sends become the PC's keys; sequences, reports and strings no key can be are
// dropped whole, however the reads cut them, and a broken character costs only itself.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace {

using Keys = std::vector<std::string>;
constexpr double delay = KeyDecoder::escapeDelay;

void feed(KeyDecoder& decoder, std::string_view bytes, double at, Keys& keys) {
  for (char byte : bytes)
    if (auto key = decoder.feed(static_cast<unsigned char>(byte), at)) keys.push_back(*key);
}

// The keys of bytes read at once, then nothing more.
Keys decode(std::string_view bytes, bool utf8 = true) {
  KeyDecoder decoder(utf8);
  Keys keys;
  feed(decoder, bytes, 0, keys);
  if (auto key = decoder.expire(1)) keys.push_back(*key);
  return keys;
}

// The same bytes in two reads, the second well within the escape delay of the first.
Keys decodeCutAt(std::string_view bytes, std::size_t cut) {
  KeyDecoder decoder;
  Keys keys;
  feed(decoder, bytes.substr(0, cut), 0, keys);
  if (auto key = decoder.expire(delay / 2)) keys.push_back(*key);
  feed(decoder, bytes.substr(cut), delay * 0.9, keys);
  if (auto key = decoder.expire(1)) keys.push_back(*key);
  return keys;
}

std::string extended(unsigned char scan) {
  return extendedKey(scan);
}

struct Case {
  std::string_view bytes;
  Keys keys;
};

// Every case gives its keys read at once and cut into two reads at every position.
void expectEverywhere(const std::vector<Case>& cases) {
  for (const auto& [bytes, keys] : cases) {
    EXPECT_EQ(decode(bytes), keys) << testing::PrintToString(std::string(bytes));
    for (std::size_t cut = 1; cut < bytes.size(); ++cut)
      EXPECT_EQ(decodeCutAt(bytes, cut), keys)
          << testing::PrintToString(std::string(bytes)) << " cut at " << cut;
  }
}

TEST(KeyDecoder, GivesCharactersAndControlKeysInThePcsCodes) {
  expectEverywhere({
      {"aZ 9~", {"a", "Z", " ", "9", "~"}},
      {"\r\t\x7f\b", {enterKey, tabKey, backspaceKey, backspaceKey}},
      // Ctrl with a letter: 1 to 26 (Ctrl-J is 10, as on the PC; Ctrl-\ and the like 28 to 31).
      {"\x01\x11\x13\x1a\n\x1c\x1f", {"\x01", "\x11", "\x13", "\x1a", "\n", "\x1c", "\x1f"}},
      {"é", {"\x82"}},
      {"üÇ░", {"\x81", "\x80", "\xb0"}},
      {std::string_view("\0", 1), {}},  // Ctrl-Space
      {"€♪☺", {}},                      // no PC key types them
  });
}

TEST(KeyDecoder, GivesExtendedKeysAsZeroAndTheirScanCode) {
  expectEverywhere({
      // Cursor keys in both of xterm's modes, Home and End in all their forms.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {upKey, downKey, rightKey, leftKey}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {upKey, downKey, rightKey, leftKey}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {homeKey, endKey, homeKey, endKey, homeKey, endKey, homeKey, endKey}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {insertKey, deleteKey, pageUpKey, pageDownKey}},
      // F1 to F12: SS3 P to S, the VT220 numbers, the Linux console's ESC [ [ A to E.
      {"\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[17~\x1b[21~",
       {functionKey(1), functionKey(4), functionKey(1), functionKey(5), functionKey(6),
        functionKey(10)}},
      {"\x1b[23~\x1b[24~", {extended(scan::f11), extended(scan::f12)}},
      {"\x1b[[A\x1b[[E", {functionKey(1), functionKey(5)}},
      {"\x1b[Z", {extended(scan::shiftTab)}},
      // With Shift, Ctrl and Alt (xterm's modifiers, rxvt's own forms).
      {"\x1b[1;5D\x1b[1;5C\x1bOd\x1bOc",
       {extended(scan::ctrlLeft), extended(scan::ctrlRight), extended(scan::ctrlLeft),
        extended(scan::ctrlRight)}},
      {"\x1b[1;2D\x1b[a", {leftKey, upKey}},  // the PC gives Shift with an arrow as the arrow
      {"\x1b[1;3A\x1b[5;5~\x1b[3;3~\x1b[2^",
       {extended(scan::altUp), extended(scan::ctrlPageUp), extended(scan::altDelete),
        extended(scan::ctrlInsert)}},
      {"\x1b[1;2P\x1b[1;5Q\x1b[15;3~\x1b[24;5~\x1bO2P",
       {extended(scan::shiftF1), extended(scan::ctrlF1 + 1), extended(scan::altF1 + 4),
        extended(scan::ctrlF11 + 1), extended(scan::shiftF1)}},
      // Alt with a letter or digit: Escape first.
      {"\x1bq\x1bQ\x1b"
       "a\x1bm\x1b"
       "1\x1b"
       "0",
       {extended(16), extended(16), extended(30), extended(50), extended(scan::alt1),
        extended(scan::alt1 + 9)}},
      // The application keypad.
      {"\x1bOM\x1bOp\x1bOy\x1bOk\x1bOX", {enterKey, "0", "9", "+", "="}},
      // The 8-bit forms as a UTF-8 terminal sends them: U+009B is CSI, U+008F SS3.
      {"\xc2\x9b"
       "A\xc2\x8f"
       "B",
       {upKey, downKey}},
  });
}

TEST(KeyDecoder, DropsMouseReportsAndTerminalStringsWholeAndKeepsWhatFollows) {
  expectEverywhere({
      {"\x1b[M !!x", {"x"}},                         // X10 mouse report at column 1, row 1
      {"\x1b[M\x80\xff\xc3x", {"x"}},                // its three bytes are raw, not UTF-8
      {"\x1b[M 9!\x1b[M#9!9", {"9"}},                // a 9 inside ends no game
      {"\x1b[<0;10;5Mx\x1b[<0;10;5my", {"x", "y"}},  // SGR press and release
      {"\x1b[32;10;5Mx", {"x"}},                     // urxvt
      {"\x1b]0;title\x07x", {"x"}},                  // OSC ended by BEL
      {"\x1b]0;title\x1b\\x", {"x"}},                // ... by ST
      {"\x1b]0;tïtle\xc2\x9cx", {"x"}},              // ... by the 8-bit ST, UTF-8 inside
      {"\x1bP1$r0m\x1b\\x", {"x"}},                  // DCS
      {"\x1b_Gi=1\x1b\\x\x1b^note\x1b\\y\x1bXsos\x07z", {"x", "y", "z"}},  // APC, PM, SOS
      {"\x1b]0;cut\x1b[Ax", {upKey, "x"}},   // an Escape in a string ends it: a new sequence
      {"\x1b]0;cut\x18x", {"x"}},            // CAN cancels it
      {"\x1b[200~ab\x1b[201~", {"a", "b"}},  // bracketed paste: the markers go, the keys stay
      {"\x1b[I\x1b[O\x1b[97;5u\x1b[?1;2c\x1b[>0;95;0cx", {"x"}},
      {"\x1b[99~\x1bO~x", {"x"}},  // no key of the PC's: dropped with the unknown sequence
      // A character that cannot belong to a sequence ends it and counts.
      {"\x1b[\r\x1b[1\x1bOA", {enterKey, upKey}},
  });
}

TEST(KeyDecoder, DropsABrokenUtf8ByteAloneAndKeepsTheKeysAroundIt) {
  expectEverywhere({
      {"AB\xff"
       "CD",
       {"A", "B", "C", "D"}},
      {"\xe9"
       "CD",
       {"C", "D"}},  // Latin-1 é, sent by a terminal in the wrong encoding
      {"\xc3"
       "AB",
       {"A", "B"}},
      {"\xe2\x82"
       "AB",
       {"A", "B"}},  // the first two bytes of €
      {"\xc0\x80"
       "A\xed\xa0\x80"
       "B\xf4\x90\x80\x80"
       "C",
       {"A", "B", "C"}},  // overlong, a surrogate, beyond U+10FFFF
      {"\x80\xbf\xfe"
       "A\xc3\xc3\xa9",
       {"A", "\x82"}},
      // A raw 8-bit CSI is no character of UTF-8: the byte goes, the rest is typed.
      {"\x9b"
       "1mAB",
       {"1", "m", "A", "B"}},
  });
}

// A lead byte whose continuation bytes lie in a narrower range (E0, ED, F0, F4), broken off by
// another byte or by time: the next character is read with the whole range again.
TEST(KeyDecoder, ABrokenCharacterLeavesNothingOfItselfForTheNext) {
  const std::vector<Case> cases = {
      {"\xed"
       "A"
       "\xc3\xa9",
       {"A", "\x82"}},  // é
      {"\xe0"
       "A"
       "\xc3\x91",
       {"A", "\xa5"}},  // Ñ
      {"\xf0"
       "A"
       "\xc3\x84",
       {"A", "\x8e"}},  // Ä
      {"\xf4"
       "A"
       "\xc3\xa9",
       {"A", "\x82"}},
  };
  expectEverywhere(cases);
  for (const auto& [bytes, keys] : cases) {
    KeyDecoder decoder;
    Keys typed;
    feed(decoder, bytes.substr(0, 1), 0, typed);
    EXPECT_FALSE(decoder.expire(1));  // the lead byte, given up
    feed(decoder, bytes.substr(2), 2, typed);
    EXPECT_EQ(typed, Keys{keys[1]}) << testing::PrintToString(std::string(bytes));
  }
}

TEST(KeyDecoder, InAnEightBitEncodingTakesLatin1AndTheEightBitControls) {
  EXPECT_EQ(decode("\xe9\xfc", false), (Keys{"\x82", "\x81"}));
  EXPECT_EQ(decode("\x9b"
                   "1mAB",
                   false),
            (Keys{"A", "B"}));
  EXPECT_EQ(decode("\x9b"
                   "D\x8f"
                   "A\x9d"
                   "0;t\x9cx",
                   false),
            (Keys{leftKey, upKey, "x"}));
}

// Escape alone, or the start of a sequence? Only the escape delay with no new byte tells.
TEST(KeyDecoder, GivesUpOnASequenceOnlyAfterTheEscapeDelayWithNoNewByte) {
  KeyDecoder decoder;
  EXPECT_EQ(decoder.deadline(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(decoder.feed(0x1b, 10), std::nullopt);
  EXPECT_DOUBLE_EQ(decoder.deadline(), 10 + delay);
  EXPECT_EQ(decoder.expire(10 + delay * 0.9), std::nullopt);
  EXPECT_EQ(decoder.feed('[', 10 + delay * 0.9), std::nullopt);  // a sequence after all
  EXPECT_DOUBLE_EQ(decoder.deadline(), 10 + delay * 1.9);
  EXPECT_EQ(decoder.feed('D', 10 + delay), leftKey);
  EXPECT_EQ(decoder.deadline(), std::numeric_limits<double>::infinity());

  EXPECT_EQ(decoder.feed(0x1b, 20), std::nullopt);
  EXPECT_EQ(decoder.expire(20 + delay), escapeKey);
  EXPECT_EQ(decoder.feed('[', 20 + delay), "[");  // typed after the Escape key

  // A string or a character under way ends too: what comes after it is a key again.
  for (std::string_view cutOff : {"\x1b[1", "\x1b]0;never ended", "\xe2\x82", "\x1b[M!"}) {
    Keys keys;
    feed(decoder, cutOff, 30, keys);
    EXPECT_EQ(decoder.expire(30 + delay), std::nullopt);
    feed(decoder, "A", 31, keys);
    EXPECT_EQ(keys, Keys{"A"}) << testing::PrintToString(std::string(cutOff));
  }
}

TEST(KeyDecoder, KeepsALongSequenceAcrossManyReadsAndTypesOnlyWhatFollowsIt) {
  std::string parameters;
  for (int i = 0; i < 50'000; ++i) parameters += "1;";
  KeyDecoder decoder;
  Keys keys;
  feed(decoder, "\x1b[", 0, keys);
  double at = 0;
  for (std::size_t from = 0; from < parameters.size(); from += 1000) {
    at += delay / 2;  // each read a little later than the last, never a whole delay
    feed(decoder, std::string_view(parameters).substr(from, 1000), at, keys);
    if (auto key = decoder.expire(at)) keys.push_back(*key);
  }
  feed(decoder, "AB", at + delay / 2, keys);
  EXPECT_EQ(keys, Keys{"B"});
}

// Random bytes of every kind, read in random pieces: the decoder takes each piece the same
// whatever the cuts, gives only keys of pollKey's form, and once the input pauses it reads keys
// again.
TEST(KeyDecoder, FuzzedInputGivesTheSameWellFormedKeysHoweverItIsCut) {
  const std::vector<std::string> pieces = {
      "\x1b", "[", "O",  "]",    "P",    "M",    "<",    ";",    "1",        "5",
      "~",    "A", "x",  "\x07", "\\",   "\xc2", "\x9b", "\x9c", "\xe2\x82", "\xff",
      "\x80", "é", "\r", "\x7f", "\x18", "\x01", " ",    "q"};
  std::mt19937 g(1313);
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    for (int n = 1 + static_cast<int>(g() % 60); n > 0; --n)
      bytes += g() % 4 ? pieces[g() % pieces.size()] : std::string(1, static_cast<char>(g()));
    Keys whole = decode(bytes);
    for (const std::string& key : whole) {
      bool ordinary = key.size() == 1 && key[0] != '\0';
      bool extendedKey = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
      EXPECT_TRUE(ordinary || extendedKey) << testing::PrintToString(key);
    }
    std::size_t cut = g() % (bytes.size() + 1);
    EXPECT_EQ(decodeCutAt(bytes, cut), whole) << testing::PrintToString(bytes) << " cut at " << cut;

    KeyDecoder decoder;
    Keys keys;
    feed(decoder, bytes, 0, keys);
    decoder.expire(delay);
    keys.clear();
    feed(decoder, "OK", 1, keys);
    EXPECT_EQ(keys, (Keys{"O", "K"})) << testing::PrintToString(bytes);
  }
}

}  // namespace
