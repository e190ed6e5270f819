// The players' own word list on the real program: a list it cannot play is refused with one line
// and status 2 before anything is drawn; a list it plays is told on stderr before the menu; the
// check names what OpenTaal does not know and ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pty_terminal.h"

namespace {

class OwnWords : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/lh-words-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string file(const std::string& name, const std::string& bytes) {
    std::string path = folder_ + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Runs the program with `args` on a terminal until it ends.
  struct Ended {
    std::optional<int> status;
    std::string errors, drawn;
  };
  Ended runToEnd(const std::vector<std::string>& args) {
    PtyTerminal terminal({.arguments = args});
    auto status = terminal.waitForExit();
    return {status, terminal.errors(), terminal.output()};
  }

  std::string folder_;
};

TEST_F(OwnWords, AListThatCannotPlayIsRefusedWithOneLineBeforeAnyScreen) {
  const std::string big = file("groot.txt", std::string(1 << 20, ' ') + "komkommer");
  const std::string binary = file("spel.bin", std::string("\x7f"
                                                          "ELF\x02\x01\x01\0\0",
                                                          9));
  const std::string none = file("kort.txt", "kat\nhond\n");
  const std::string closed = file("geheim.txt", "komkommer\n");
  std::filesystem::permissions(closed, std::filesystem::perms::none);
  struct Case {
    std::string path, line;
  } cases[] = {
      {folder_ + "/weg.txt", folder_ + "/weg.txt kan niet worden gelezen: het bestaat niet"},
      {folder_, folder_ + " kan niet worden gelezen: het is een map"},
      {big, big + " is groter dan 1 MB"},
      {binary, binary + " is geen tekst in UTF-8"},
      {none, none + " heeft geen woord van 9 tot 12 letters (--check-words=" + none +
                 " zegt per regel waarom)"},
  };
  for (const auto& c : cases) {
    Ended run = runToEnd({"--words=" + c.path});
    EXPECT_EQ(run.status, 2) << c.path;
    EXPECT_EQ(run.errors, "letterhutsels: " + c.line + "\n");
    EXPECT_EQ(run.drawn, "") << "something was drawn for " << c.path;
  }
  if (geteuid() != 0) {  // root reads what it likes
    Ended run = runToEnd({"--words=" + closed});
    EXPECT_EQ(run.errors, "letterhutsels: " + closed + " kan niet worden gelezen: geen toegang\n");
  }
}

TEST_F(OwnWords, AListThatPlaysIsToldOnStderrAndTheMenuFollows) {
  const std::string list = file("week-3.txt", "# week 3\nkomkommer, pannekoek\nkat\nijsbeertje\n");
  PtyTerminal terminal({.arguments = {"--words=" + list, "--answer-time=60"}});
  ASSERT_TRUE(terminal.waitForTextAt(20, 30, "Kies een mogelijkheid"));
  EXPECT_EQ(terminal.errors(), "letterhutsels: " + list +
                                   ", regel 3: KAT heeft 3 letters, een woord heeft er 9 tot 12\n"
                                   "letterhutsels: " +
                                   list +
                                   ", let op: maar 3 woorden, dus in een spel van 10 ronden "
                                   "komen woorden terug\n"
                                   "letterhutsels: woorden uit " +
                                   list + ": 3 woorden\n");
  terminal.send("2");  // the instructions, page 2
  ASSERT_TRUE(terminal.waitForText("INSTRUKTIES"));
  terminal.press(VTERM_KEY_PAGEDOWN);
  EXPECT_TRUE(
      terminal.waitForTextAt(13, 19, "eerst drukt op zijn toets heeft 60 seconden de tijd"));
}

TEST_F(OwnWords, WithPhonesTheJoinScreenNamesTheList) {
  const std::string list = file("spelling-week-3.txt", "komkommer pannekoek ijsbeertje");
  PtyTerminal terminal({.arguments = {"--phones=0", "--phones-bind=127.0.0.1", "--words=" + list}});
  EXPECT_TRUE(terminal.waitForTextAt(18, 40, "Woorden: spelling-week-3.txt, 3 woorden"))
      << terminal.screen();
  EXPECT_EQ(terminal.errors().rfind("letterhutsels: " + list + ", let op: maar 3 woorden", 0), 0u)
      << terminal.errors();
}

TEST_F(OwnWords, AnAnswerTimeOutOfRangeIsAUsageError) {
  for (std::string value : {"9", "121", "", "25s", "-30"}) {
    Ended run = runToEnd({"--answer-time=" + value});
    EXPECT_EQ(run.status, 2) << value;
    EXPECT_EQ(
        run.errors.rfind("letterhutsels: ongeldige waarde in '--answer-time=" + value + "'\n", 0),
        0u)
        << run.errors;
    EXPECT_EQ(run.drawn, "");
  }
}

// Debian's wdutch is installed with the test tools.
TEST_F(OwnWords, TheCheckNamesTheWordsOpenTaalDoesNotKnowAndEnds) {
  ASSERT_TRUE(std::filesystem::exists("/usr/share/dict/dutch")) << "install wdutch";
  const std::string list = file("lijst.txt", "komkommer\nkomkomner\nkat\nBeethoven, ijsbeertje\n");
  Ended run = runToEnd({"--check-words=" + list});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.drawn,  // stdout is the terminal here
            list + ", regel 3: KAT heeft 3 letters, een woord heeft er 9 tot 12\r\n" + list +
                ", let op: maar 4 woorden, dus in een spel van 10 ronden komen woorden terug\r\n" +
                list + ": 4 woorden spelen mee\r\n" + list +
                ", regel 2: KOMKOMNER staat niet in de woordenlijst van OpenTaal (een naam of een "
                "tikfout?)\r\n" +
                list + ": OpenTaal kent 3 van de 4 woorden\r\n");
}

// The example lists that come with the game play whole where they mean to, and OpenTaal knows
// their words.
TEST_F(OwnWords, TheExampleListsPlay) {
  const std::filesystem::path examples = std::filesystem::path(LH_SOURCE_DIR) / "data/words";
  int lists = 0;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    ++lists;
    Ended run = runToEnd({"--check-words=" + entry.path().string()});
    EXPECT_EQ(run.status, 0) << entry.path();
    EXPECT_NE(run.drawn.find("OpenTaal kent"), std::string::npos) << run.drawn;
    EXPECT_EQ(run.drawn.find("staat niet in de woordenlijst"), std::string::npos) << run.drawn;
  }
  EXPECT_GE(lists, 2);
}

}  // namespace
