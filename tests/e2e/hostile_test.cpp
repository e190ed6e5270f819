// The program on a real terminal in a hostile world: a flood of bytes no keyboard sends, a
// terminal that hangs up, signals, a window resized in a storm, a terminal without colours, no
// sound device, and (under LH_SOAK) long play.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "game_places.h"
#include "pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto verdictTimeout = 10s;  // the reveal letter by letter, then the four letters

// Every cell as it looks: its glyph, colours and attributes, without what a blank cannot show
// (its foreground, bold, blinking).
std::vector<std::string> cellsOf(const PtyTerminal& terminal) {
  std::vector<std::string> cells;
  for (int row = 1; row <= terminal.rows(); ++row)
    for (int column = 1; column <= terminal.columns(); ++column) {
      Cell c = terminal.cell(row, column);
      bool shown = c.text != " ";
      cells.push_back(c.text + " " + (shown ? std::to_string(c.foreground) : "") + "/" +
                      std::to_string(c.background) + (shown && c.bold ? "b" : "") +
                      (c.underline ? "u" : "") + (shown && c.blink ? "k" : "") +
                      (c.reverse ? "r" : ""));
    }
  return cells;
}

// The screen shows `cells`; otherwise where it first differs, and what it shows.
testing::AssertionResult shows(const PtyTerminal& terminal, const std::vector<std::string>& cells) {
  std::vector<std::string> now = cellsOf(terminal);
  if (now.size() != cells.size()) return testing::AssertionFailure() << "the size differs";
  auto [here, there] = std::mismatch(now.begin(), now.end(), cells.begin());
  if (here == now.end()) return testing::AssertionSuccess();
  auto at = static_cast<int>(here - now.begin());
  return testing::AssertionFailure()
         << "cell " << at / terminal.columns() + 1 << "," << at % terminal.columns() + 1 << " is \""
         << *here << "\", was \"" << *there << "\"\n"
         << terminal.screen();
}

std::optional<int> exitStatus(PtyTerminal& terminal) {
  return terminal.waitForExit(0ms);
}

// From wherever the program stands: Escape until the dialog or the menu comes, J in the dialog,
// 9 at the menu; its status once it has ended, nullopt if it never does.
std::optional<int> quitFromAnywhere(PtyTerminal& terminal) {
  auto deadline = Clock::now() + 30s;
  while (!exitStatus(terminal) && Clock::now() < deadline) {
    std::string before = terminal.screen();
    if (dialogShown(terminal))
      terminal.send("J");
    else if (terminal.text(20, 30, 21) == menuPrompt)
      terminal.send("9");
    else
      terminal.send("\x1b");
    terminal.waitFor([&] { return exitStatus(terminal) || terminal.screen() != before; }, 1s);
  }
  return exitStatus(terminal);
}

// Bytes as a terminal never sends them as keys: broken and unknown escape sequences, invalid and
// unusual UTF-8, NULs, pastes, real keys among them. Bytes that the terminal itself acts on before
// the program sees them (Ctrl-C, Ctrl-\, Ctrl-Z, Ctrl-S, Ctrl-Q) and `forbidden` are left out.
std::string randomBytes(std::uint32_t seed, std::size_t count, std::string_view forbidden) {
  static const std::vector<std::string> invalidUtf8 = {
      "\x80",         "\xbf",     "\xc0\x80",     "\xc1\xbf",         "\xe0\x80\x80",
      "\xed\xa0\x80", "\xe2\x82", "\xf0\x9f\x98", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80",
      "\xfe",         "\xff",     "\xc3\x28",     "\xe2\x28\xa1",
  };
  static const std::vector<std::string> unusualUtf8 = {"é", "Ü",  "ÿ",      "€",      "░",
                                                       "😀", "漢", "\u200b", "\u0301", "\ufeff"};
  static const std::vector<std::string> keys = {
      "\x1b[A",  "\x1b[B",  "\x1b[C",  "\x1b[D",  "\x1b[H", "\x1b[F", "\x1bOP", "\x1b[15~",
      "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~", "\x7f",   "\b",     "\t",     "\x1b"};
  std::mt19937 g(seed);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(g() % n); };
  auto randomByte = [&] { return static_cast<char>(g() & 0xFF); };
  auto printable = [&] { return static_cast<char>(' ' + pick(95)); };
  std::string bytes;
  while (bytes.size() < count) {
    switch (pick(11)) {
      case 0:
        for (std::size_t n = 1 + pick(64); n > 0; --n) bytes += randomByte();
        break;
      case 1:  // a control sequence, cut off or with any final byte
        bytes += "\x1b[";
        for (std::size_t n = pick(12); n > 0; --n) bytes += "0123456789;?<=> "[pick(16)];
        if (pick(2)) bytes += randomByte();
        break;
      case 2:
        bytes += pick(2) ? "\x1bO" : "\x1b";
        bytes += randomByte();
        break;
      case 3:  // a mouse report
        bytes += "\x1b[M";
        for (int n = 0; n < 3; ++n) bytes += randomByte();
        break;
      case 4:  // an operating system command, often never ended
        bytes += "\x1b]";
        for (std::size_t n = pick(20); n > 0; --n) bytes += printable();
        if (pick(2)) bytes += pick(2) ? "\x07" : "\x1b\\";
        break;
      case 5:
        bytes += invalidUtf8[pick(invalidUtf8.size())];
        break;
      case 6:
        bytes += unusualUtf8[pick(unusualUtf8.size())];
        break;
      case 7:
        bytes.append(1 + pick(32), '\0');
        break;
      case 8: {  // a paste, bracketed or not
        bool bracketed = pick(2);
        if (bracketed) bytes += "\x1b[200~";
        for (std::size_t n = 100 + pick(1900); n > 0; --n) bytes += printable();
        if (bracketed) bytes += "\x1b[201~";
        break;
      }
      default:
        bytes += keys[pick(keys.size())];
    }
  }
  bytes.resize(count);
  std::string kept;
  const std::string_view terminalKeys = "\x03\x1c\x1a\x13\x11";
  for (char c : bytes)
    if (terminalKeys.find(c) == std::string_view::npos &&
        forbidden.find(c) == std::string_view::npos)
      kept += c;
  // Escape O M is the keypad's Enter.
  if (forbidden.find('\r') != std::string_view::npos)
    for (std::size_t at; (at = kept.find("\x1bOM")) != std::string::npos;) kept.erase(at + 2, 1);
  return kept;
}

// Sends the bytes in slices, taking in what the program writes in between, so that neither
// side of the terminal fills up and blocks the other; stops once the program has ended, whose
// input nobody would take any more.
void feed(PtyTerminal& terminal, std::string_view bytes) {
  constexpr std::size_t slice = 1024;
  for (std::size_t at = 0; at < bytes.size() && !exitStatus(terminal); at += slice) {
    terminal.send(bytes.substr(at, slice));
    terminal.settle(1ms);
  }
}

constexpr std::size_t floodBytes = 350'000;  // three floods: a megabyte

struct Flood {
  const char* name;
  std::uint32_t seed;
  std::string_view forbidden;  // keys that would leave the place under test
  std::function<bool(PtyTerminal&)> reach;
  // Checks the place after the flood, given the screen before it.
  std::function<void(PtyTerminal&, const std::vector<std::string>&)> check;
};

void PrintTo(const Flood& flood, std::ostream* out) {
  *out << flood.name << " seed " << flood.seed;
}

class Flooded : public testing::TestWithParam<Flood> {};

TEST_P(Flooded, NeitherCrashesNorHangsAndEndsRestored) {
  const Flood& flood = GetParam();
  SCOPED_TRACE(testing::Message() << "seed " << flood.seed);
  PtyTerminal terminal;
  ASSERT_TRUE(flood.reach(terminal)) << terminal.screen();
  std::vector<std::string> before = cellsOf(terminal);
  feed(terminal, randomBytes(flood.seed, floodBytes, flood.forbidden));
  ASSERT_FALSE(exitStatus(terminal))
      << "ended during the flood with status " << exitStatus(terminal).value_or(-1);
  flood.check(terminal, before);
  EXPECT_EQ(quitFromAnywhere(terminal), 0) << terminal.screen();
  EXPECT_TRUE(restored(terminal));
}

// The entry box around the field is whole, and the field's cells stand in its colours.
void fieldIntact(PtyTerminal& terminal, const std::vector<std::string>&) {
  EXPECT_EQ(terminal.text(17, 3, 2), "╔═");
  EXPECT_EQ(terminal.text(24, 56, 2), "═╝");
  EXPECT_EQ(terminal.text(21, 21, 6), "Woord:");
  EXPECT_EQ(terminal.text(21, 3, 1), "║");
  EXPECT_EQ(terminal.text(21, 57, 1), "║");
  EXPECT_EQ(terminal.text(22, 59, 1), "╔");
  for (int column = 28; column < 28 + 9; ++column) {
    Cell cell = terminal.cell(21, column);
    EXPECT_EQ(cell.background, ansi::white) << "field cell " << column;
    EXPECT_FALSE(cell.text.empty()) << "field cell " << column << " holds half a wide glyph";
  }
}

// The screen settles back to what it was before the flood.
void unchanged(PtyTerminal& terminal, const std::vector<std::string>& before) {
  terminal.waitFor([&] { return static_cast<bool>(shows(terminal, before)); }, 10s);
  EXPECT_TRUE(shows(terminal, before));
}

// The dialog is still open over an unchanged screen; N closes it and gives the field back.
void dialogHolds(PtyTerminal& terminal, const std::vector<std::string>& before) {
  unchanged(terminal, before);
  // The type-ahead buffer drops keys while it is full, as the PC's did: N again until taken.
  auto deadline = Clock::now() + 15s;
  while (dialogShown(terminal) && Clock::now() < deadline) {
    terminal.send("N");
    terminal.waitFor([&] { return !dialogShown(terminal); }, 1s);
  }
  EXPECT_FALSE(dialogShown(terminal)) << terminal.screen();
  EXPECT_TRUE(terminal.waitFor([&] { return terminal.cursorVisible(); }));
  fieldIntact(terminal, before);
}

INSTANTIATE_TEST_SUITE_P(
    Places, Flooded,
    testing::Values(Flood{"Menu", 1001, "129", waitForMenu, unchanged},
                    Flood{"AnswerField", 2002, "\r\nJj", openField, fieldIntact},
                    Flood{"AbortDialog", 3003, "JjNn",
                          [](PtyTerminal& t) { return openField(t) && openDialog(t); },
                          dialogHolds}),
    [](const auto& info) { return std::string(info.param.name); });

// What a terminal in another encoding, or a garbled line, sends: characters that do not decode,
// arriving one at a time. The keyboard must go on working, and the program on running.
TEST(BrokenCharacters, OneAtATimeLeaveTheKeyboardWorking) {
  for (std::string_view broken : {"\xc3", "\xe2\x82", "\xc3\x1bOA", "\x80", "\xff"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(broken)));
    PtyTerminal terminal;
    ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
    for (int i = 0; i < 3; ++i) {
      terminal.send(broken);
      terminal.settle(100ms);  // each on its own, as typed
    }
    if (auto status = exitStatus(terminal)) {
      ADD_FAILURE() << "ended with status " << *status;
      continue;
    }
    terminal.send("2");
    EXPECT_TRUE(terminal.waitForText("INSTRUKTIES")) << terminal.screen();
  }
}

struct Place {
  const char* name;
  std::function<bool(PtyTerminal&)> reach;
};

const Place reveal{"Reveal", [](PtyTerminal& t) { return startGame(t, 2); }};
const Place field{"Field", openField};
const Place dialog{"Dialog", [](PtyTerminal& t) { return openField(t) && openDialog(t); }};

struct HangUp {
  Place place;
  bool hangupIgnored;  // then only the terminal's end tells the program
};

void PrintTo(const HangUp& hangUp, std::ostream* out) {
  *out << hangUp.place.name << (hangUp.hangupIgnored ? " with SIGHUP ignored" : "");
}

class HungUp : public testing::TestWithParam<HangUp> {};

TEST_P(HungUp, EndsWithinASecond) {
  Launch launch;
  if (GetParam().hangupIgnored) launch.ignoredSignals = {SIGHUP};
  PtyTerminal terminal(launch);
  ASSERT_TRUE(GetParam().place.reach(terminal)) << terminal.screen();
  terminal.hangUp();
  EXPECT_EQ(terminal.waitForExit(1s), 129);
}

INSTANTIATE_TEST_SUITE_P(MidGame, HungUp,
                         testing::Values(HangUp{reveal, false}, HangUp{field, true},
                                         HangUp{dialog, true}),
                         [](const auto& info) {
                           return std::string(info.param.place.name) +
                                  (info.param.hangupIgnored ? "HangupIgnored" : "");
                         });

struct Ending {
  Place place;
  int signal;
};

void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.place.name << " signal " << ending.signal;
}

class Signalled : public testing::TestWithParam<Ending> {};

TEST_P(Signalled, EndsWithItsStatusAndTheTerminalAsItWas) {
  PtyTerminal terminal;
  ASSERT_TRUE(GetParam().place.reach(terminal)) << terminal.screen();
  terminal.signal(GetParam().signal);
  EXPECT_EQ(terminal.waitForExit(), 128 + GetParam().signal);
  EXPECT_TRUE(restored(terminal));
}

INSTANTIATE_TEST_SUITE_P(MidGame, Signalled,
                         testing::Values(Ending{field, SIGTERM}, Ending{field, SIGHUP},
                                         Ending{dialog, SIGTERM}, Ending{dialog, SIGHUP}),
                         [](const auto& info) {
                           return std::string(info.param.place.name) +
                                  (info.param.signal == SIGTERM ? "Term" : "Hangup");
                         });

TEST(ResizeStorm, LeavesTheGameWholeAndPlaying) {
  PtyTerminal terminal;
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  std::vector<std::string> before = cellsOf(terminal);
  for (int i = 0; i < 100; ++i) {
    int rows = i == 0 ? 5 : 5 + (i * 7) % 26, columns = i == 0 ? 20 : 20 + (i * 37) % 81;
    terminal.resize(rows, columns);
    terminal.settle(10ms);
  }
  terminal.resize(25, 80);
  terminal.waitFor([&] { return static_cast<bool>(shows(terminal, before)); });
  ASSERT_TRUE(shows(terminal, before));
  terminal.send("w");
  EXPECT_TRUE(terminal.waitForTextAt(21, 28, "W")) << terminal.screen();
}

// Black on light grey is reverse video there, bright colours bold, light grey on black plain.
TEST(MonochromeTerminal, ShowsTheGameInAttributes) {
  PtyTerminal terminal({.term = "xterm-mono"});
  ASSERT_TRUE(startGame(terminal, 2)) << terminal.screen();
  EXPECT_EQ(terminal.text(2, 4, 13), "LETTERHUTSELS");
  struct Expected {
    int row, column;
    bool reverse, bold;
  };
  for (Expected e : {Expected{1, 1, true, false},
                     {2, 4, true, false},
                     {3, 80, true, false},
                     {13, 1, true, false},
                     {14, 40, true, false},
                     {17, 59, false, false},
                     {23, 68, false, true}}) {
    Cell cell = terminal.cell(e.row, e.column);
    EXPECT_EQ(cell.reverse, e.reverse) << e.row << "," << e.column;
    EXPECT_EQ(cell.bold, e.bold) << e.row << "," << e.column;
  }
  bool letterSeen = false;
  for (int row = 7; row <= 11; ++row)
    for (int column = 1; column <= 80; ++column) {
      Cell cell = terminal.cell(row, column);
      if (cell.text == " ") continue;
      letterSeen = true;
      EXPECT_TRUE(cell.bold && !cell.reverse) << "block letter at " << row << "," << column;
    }
  EXPECT_TRUE(letterSeen);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      Cell cell = terminal.cell(row, column);
      ASSERT_EQ(cell.foreground, ansi::defaultColor) << row << "," << column;
      ASSERT_EQ(cell.background, ansi::defaultColor) << row << "," << column;
    }

  // xterm-mono cannot hide the cursor, so the field is known by its entry box.
  terminal.send("1");
  ASSERT_TRUE(terminal.waitForTextAt(21, 21, "Woord:")) << terminal.screen();
  EXPECT_TRUE(terminal.waitFor([&] { return terminal.cell(21, 28).reverse; })) << terminal.screen();
  EXPECT_FALSE(terminal.cell(21, 27).reverse);
}

TEST(NoSoundDevice, TheGamePlaysTheSame) {
  PtyTerminal terminal({.environment = {"SDL_AUDIODRIVER=nonexistent"}});
  ASSERT_TRUE(openField(terminal)) << terminal.screen();
  int stake = std::stoi(terminal.text(23, 68, 2));
  terminal.send("qqq\r");
  ASSERT_TRUE(terminal.waitForTextAt(23, 26, "F O U T", verdictTimeout)) << terminal.screen();
  std::string total = std::to_string(stake);
  EXPECT_TRUE(terminal.waitForTextAt(19, 74, std::string(3 - total.size(), ' ') + total))
      << terminal.screen();
  EXPECT_EQ(quitFromAnywhere(terminal), 0);
  EXPECT_EQ(terminal.errors(), "");
}

// A number of /proc/<pid>/status: in kB (VmRSS, VmHWM), or a count (Threads).
long statusKb(pid_t pid, std::string_view field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field) && line[field.size()] == ':')
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// The type-ahead buffer holds 15 keys and drops the rest: a long paste must not be hoarded.
// Tells the program's terminal a size behind the back of the terminal engine, which would take as
// much memory for it as the program must not (stty rows and cols on the terminal itself).
void reportSize(const PtyTerminal& terminal, int rows, int columns) {
  std::string own = "/proc/" + std::to_string(terminal.pid()) + "/fd/0";
  int fd = open(own.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0) << own;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  EXPECT_EQ(ioctl(fd, TIOCSWINSZ, &size), 0);
  close(fd);
}

// A terminal that reports 10000 x 10000: the program takes what a large screen needs and no more,
// under a limit that gigabytes would pass, goes on taking keys, and is whole again at a real size.
TEST(ImpossibleSize, CostsNoMoreThanALargeScreenAndTheGameGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  PtyTerminal terminal;  // its shadow memory takes more address space than any such limit
#else
  PtyTerminal terminal({.limits = {{RLIMIT_AS, rlim_t{1} << 30}}});
#endif
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  reportSize(terminal, 10000, 10000);
  terminal.settle(500ms);
  terminal.send("1");
  terminal.settle(500ms);
  EXPECT_LT(statusKb(terminal.pid(), "VmHWM"), 200 * 1024) << "kB at the peak";
  reportSize(terminal, 25, 80);
  EXPECT_TRUE(terminal.waitForTextAt(20, 30, countPrompt)) << terminal.screen();
  EXPECT_TRUE(terminal.waitForTextAt(2, 4, "╔═══")) << terminal.screen();
  EXPECT_EQ(quitFromAnywhere(terminal), 0) << terminal.screen();
}

// The sound system's libraries come after the first screen: a driver that is not there lets the
// speaker give up for good, so that its start does not count as the paste's.
TEST(Paste, OfAMegabyteAtTheMenuTakesNoMemoryBeyondTheTypeAhead) {
  PtyTerminal terminal({.environment = {"SDL_AUDIODRIVER=none"}});
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  ASSERT_TRUE(terminal.waitFor([&] { return statusKb(terminal.pid(), "Threads") == 1; }))
      << "the speaker did not give up";
  long before = statusKb(terminal.pid(), "VmHWM");
  feed(terminal, std::string(1'000'000, 'x'));
  EXPECT_LT(statusKb(terminal.pid(), "VmHWM") - before, 2048) << "kB more at the peak";
  EXPECT_EQ(quitFromAnywhere(terminal), 0) << terminal.screen();
}

// What the player sees: which screen is waiting for what.
enum class Seen { menu, playerCount, buzzPrompt, field, dialog, result, other };

Seen seenOn(const PtyTerminal& terminal) {
  if (dialogShown(terminal)) return Seen::dialog;
  if (terminal.cursorVisible()) return Seen::field;
  if (terminal.text(20, 30, 21) == menuPrompt) return Seen::menu;
  if (terminal.text(20, 30, 23) == countPrompt) return Seen::playerCount;
  if (terminal.text(12, 37, 7) == "UITSLAG") return Seen::result;
  if (terminal.text(18, 7, 4) == "DRUK") return Seen::buzzPrompt;
  return Seen::other;  // a verdict, the pause, a screen being drawn
}

int pointsAtStake(const PtyTerminal& terminal) {
  std::string shown = terminal.text(23, 68, 2);
  return shown.find_first_of("0123456789") == std::string::npos ? 99 : std::stoi(shown);
}

// Ten minutes of games of one to three players: buzzes early and late, wrong answers, time-ups,
// the dialog answered N and J, rounds nobody guesses. The peak memory of the first game is all
// the program ever needs; the rest may add a few pages of code run for the first time.
TEST(LongPlaySoak, TenMinutesOfPlayWithoutGrowthInMemory) {
  if (!std::getenv("LH_SOAK")) GTEST_SKIP() << "long play runs under LH_SOAK (make soak)";
  constexpr std::uint32_t seed = 4004;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 g(seed);
  auto chance = [&](unsigned in) { return g() % in == 0; };
  PtyTerminal terminal;
  ASSERT_TRUE(waitForMenu(terminal)) << terminal.screen();
  auto end = Clock::now() + 10min;
  int games = 0, rounds = 0, players = 1;
  long firstGamePeak = -1;
  while (Clock::now() < end) {
    Seen seen = seenOn(terminal);
    switch (seen) {
      case Seen::menu:
        if (games == 1 && firstGamePeak < 0) firstGamePeak = statusKb(terminal.pid(), "VmHWM");
        terminal.send("1");
        break;
      case Seen::playerCount:
        players = 1 + static_cast<int>(g() % 3);
        terminal.send(std::to_string(players));
        break;
      case Seen::buzzPrompt: {
        ++rounds;
        if (chance(20)) break;  // nobody buzzes this round
        int target = 24 + static_cast<int>(g() % 7);
        terminal.waitFor([&] { return pointsAtStake(terminal) <= target; }, 70s);
        const char* keys[] = {"1", " ", "2", "\r", "3", "\t"};
        terminal.send(keys[g() % static_cast<unsigned>(2 * players)]);
        break;
      }
      case Seen::field:
        if (chance(10)) break;  // the time runs out
        terminal.send(chance(5) ? "\x1b" : "qqq\r");
        break;
      case Seen::dialog: {
        bool abandon = chance(3);
        games += abandon;
        terminal.send(abandon ? "J" : "N");
        break;
      }
      case Seen::result:
        ++games;
        terminal.send(" ");
        break;
      case Seen::other:
        break;
    }
    ASSERT_TRUE(terminal.waitFor([&] { return seenOn(terminal) != seen; }, 90s))
        << terminal.screen();
    ASSERT_FALSE(exitStatus(terminal)) << terminal.errors();
  }
  ASSERT_GE(firstGamePeak, 0) << "not one game finished";
  long grown = statusKb(terminal.pid(), "VmHWM") - firstGamePeak;
  RecordProperty("games", games);
  RecordProperty("rounds", rounds);
  RecordProperty("peakGrowthKb", static_cast<int>(grown));
  EXPECT_LE(grown, 256) << "kB grown at the peak after " << games << " games, " << rounds
                        << " rounds";
}

}  // namespace
