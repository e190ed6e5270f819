// Raw bytes on a real terminal: mouse reports and terminal strings are no keys, a broken character
// costs only itself, a sequence is one however long, and the keys a PC has arrive as its keys.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "audio_capture.h"
#include "game_places.h"
#include "pty_terminal.h"

namespace {

struct Typed {
  std::string_view bytes;
  std::string_view field;  // what the field then holds (letters folded to upper case)
};

TEST(KeyBytes, InTheFieldOnlyTheKeysAroundReportsStringsAndBrokenBytesAreTyped) {
  const std::vector<Typed> cases = {
      {"a\x1b[M !!b", "AB"},                     // X10 mouse report
      {"a\x1b[<0;10;5Mb\x1b[<0;10;5mc", "ABC"},  // SGR
      {"a\x1b[32;10;5Mb", "AB"},                 // urxvt
      {"a\x1b]0;title\x07"
       "b\x1b]0;title\x1b\\c",
       "ABC"},                                                   // OSC
      {"a\x1bP1$r0m\x1b\\b\x1b_x\x1b\\c\x1b^y\x1b\\d", "ABCD"},  // DCS, APC, PM
      {"AB\xff"
       "CD",
       "ABCD"},
      {"\xe9"
       "CD",
       "CD"},
      {"\xc3"
       "AB",
       "AB"},
      {"\xe2\x82"
       "AB",
       "AB"},
      {"\x9b"
       "1mAB",
       "1MAB"},
      // Ctrl-letters and extended keys the field does not know: only the key click.
      {"a\x01\x02\x1b[23~\x1b[Z\x1bq\x1b[1;5D\x1b[1;5Cb", "AB"},
  };
  PtyTerminal terminal;
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  for (auto [bytes, field] : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    terminal.send(bytes);
    terminal.waitFor([&] { return fieldText(terminal) == field; }, 1s);
    EXPECT_EQ(fieldText(terminal), field) << terminal.screen();
    terminal.send(
        std::string(fieldText(terminal).size(), '\x7f'));  // more would fill the type-ahead
    ASSERT_TRUE(terminal.waitFor([&] { return fieldText(terminal).empty(); })) << terminal.screen();
  }
}

// 100 kB of one control sequence arrive in many reads; only the key after it is typed.
TEST(KeyBytes, ASequenceSplitAcrossReadsStaysOneSequence) {
  std::string sequence = "\x1b[";
  for (int i = 0; i < 50'000; ++i) sequence += "1;";
  PtyTerminal terminal;
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  terminal.send(sequence + "AB");
  terminal.waitFor([&] { return fieldText(terminal) == "B"; });
  EXPECT_EQ(fieldText(terminal), "B") << terminal.screen();
}

// At the menu a report with a 9 or a 1 in it neither ends the program nor starts a game, and no
// string beeps; the keys a PC has beyond the menu's own each get the error beep.
TEST(KeyBytes, AtTheMenuReportsAreSilentAndThePcsOtherKeysBeep) {
  AudioCapture capture;
  PtyTerminal terminal({.environment = capture.environment()});
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor([&] { return capture.deviceOpen(terminal.pid()); }))
      << "the device did not open";
  terminal.send("\x1b[M 9!\x1b[<0;10;5M\x1b[<0;10;5m\x1b]0;title\x07\x1b[?1;2c");
  terminal.settle(300ms);
  EXPECT_EQ(terminal.waitForExit(0ms), std::nullopt);
  EXPECT_EQ(terminal.text(20, 30, menuPrompt.size()), menuPrompt);

  const std::vector<std::string_view> otherKeys = {"\x01",   "\x05",  "\x1b[23~",  "\x1b[24~",
                                                   "\x1b[Z", "\x1bq", "\x1b[1;5D", "\x1b[1;5C"};
  for (std::string_view key : otherKeys) {
    terminal.send(key);
    terminal.settle(250ms);  // the beeps apart, to count them
  }
  terminal.send("9");
  ASSERT_EQ(terminal.waitForExit(), 0);
  std::vector<HeardTone> tones = tonesIn(capture.samples());
  EXPECT_EQ(tones.size(), otherKeys.size());
  for (const HeardTone& tone : tones) EXPECT_NEAR(tone.hz, 200, 2);
}

}  // namespace
