// What a terminal sends, read through curses, becomes the PC's keys; the rest is dropped.
#include "platform/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#define NCURSES_NOMACROS
#include <curses.h>

namespace {

TerminalInput character(wint_t c) {
  return {false, c};
}
TerminalInput keyCode(int code) {
  return {true, static_cast<wint_t>(code)};
}

// The keys that a burst of input (all read at once, then a pause) gives.
std::vector<std::string> decode(const std::vector<TerminalInput>& burst) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  for (TerminalInput input : burst)
    if (auto key = decoder.feed(input)) keys.push_back(*key);
  if (auto key = decoder.pause()) keys.push_back(*key);
  return keys;
}

using Keys = std::vector<std::string>;
std::string extended(char scan) {
  return std::string{'\0', scan};
}

TEST(KeyDecoder, GivesPrintableCharactersAsTyped) {
  EXPECT_EQ(
      decode({character('a'), character('Z'), character(' '), character('9'), character('~')}),
      (Keys{"a", "Z", " ", "9", "~"}));
}

TEST(KeyDecoder, GivesTheControlKeysInThePcsCodes) {
  struct Case {
    TerminalInput input;
    const char* key;
  } cases[] = {
      {character('\r'), "\r"},        {character('\n'), "\r"}, {keyCode(KEY_ENTER), "\r"},
      {character('\t'), "\t"},        {character(127), "\b"},  {character(8), "\b"},
      {keyCode(KEY_BACKSPACE), "\b"},
  };
  for (auto [input, key] : cases) EXPECT_EQ(decode({input}), Keys{key}) << "input " << input.value;
}

TEST(KeyDecoder, GivesExtendedKeysAsZeroAndTheirScanCode) {
  struct Case {
    int code;
    char scan;
  } cases[] = {
      {KEY_UP, 'H'},   {KEY_DOWN, 'P'}, {KEY_LEFT, 'K'},  {KEY_RIGHT, 'M'},
      {KEY_HOME, 'G'}, {KEY_END, 'O'},  {KEY_PPAGE, 'I'}, {KEY_NPAGE, 'Q'},
      {KEY_IC, 'R'},   {KEY_DC, 'S'},   {KEY_F(1), 59},   {KEY_F(2), 60},
      {KEY_F(5), 63},  {KEY_F(10), 68}, {KEY_A1, 'G'},    {KEY_C3, 'Q'},
  };
  for (auto [code, scan] : cases) EXPECT_EQ(decode({keyCode(code)}), Keys{extended(scan)}) << code;
}

TEST(KeyDecoder, GivesTypedNonAsciiCharactersTheirCodePageCode) {
  EXPECT_EQ(decode({character(U'é'), character(U'ü'), character(U'Ç'), character(U'░')}),
            (Keys{"\x82", "\x81", "\x80", "\xB0"}));
}

TEST(KeyDecoder, DropsWhatThePcKeyboardCannotType) {
  for (TerminalInput input :
       {character(0), character(1), character(3), character(26), character(U'€'), character(U'♪'),
        character(U'☺'), keyCode(KEY_F(11)), keyCode(KEY_BTAB), keyCode(KEY_MOUSE)})
    EXPECT_EQ(decode({input}), Keys{}) << "input " << input.value;
}

TEST(KeyDecoder, GivesALoneEscapeOnceNothingFollows) {
  EXPECT_EQ(decode({character(27)}), Keys{"\x1b"});
  EXPECT_EQ(decode({character(27), character(27)}), (Keys{"\x1b", "\x1b"}));
  EXPECT_EQ(decode({character('a'), character(27)}), (Keys{"a", "\x1b"}));
}

TEST(KeyDecoder, DropsUnknownEscapeSequencesWhole) {
  struct Case {
    const char* name;
    std::vector<TerminalInput> burst;
  } cases[] = {
      {"control sequence",
       {character(27), character('['), character('1'), character(';'), character('5'),
        character('P')}},
      {"paste start",
       {character(27), character('['), character('2'), character('0'), character('0'),
        character('~')}},
      {"single shift", {character(27), character('O'), character('x')}},
      {"Alt with a letter", {character(27), character('x')}},
      {"Alt with a known key", {character(27), keyCode(KEY_UP)}},
      {"cut off", {character(27), character('['), character('1')}},
  };
  for (const auto& [name, burst] : cases) EXPECT_EQ(decode(burst), Keys{}) << name;
}

TEST(KeyDecoder, GoesOnWithTheKeysAfterADroppedSequence) {
  EXPECT_EQ(decode({character(27), character('['), character('9'), character('9'), character('~'),
                    character('j'), keyCode(KEY_UP)}),
            (Keys{"j", extended('H')}));
  // A key that cannot belong to the sequence ends it and counts.
  EXPECT_EQ(decode({character(27), character('['), character('\r')}), Keys{"\r"});
}

}  // namespace
