#pragma once
// The console on a real terminal through ncursesw: the 80x25 screen centred in the window, keys
// decoded into the PC's, sleeping on input so that a waiting game costs no CPU, and the terminal
// given back exactly as it was however the program ends.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "platform/pausable_clock.h"
#include "platform/platform_backend.h"
#include "platform/side_panel.h"
#include "platform/terminal/terminal_glyphs.h"
#include "platform/terminal/terminal_keys.h"

struct screen;  // curses' SCREEN

class TerminalBackend : public PlatformBackend {
 public:
  // Tones go to `speaker`, opened with the screen and closed with it.
  explicit TerminalBackend(ToneSink& speaker);
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Puts the screen up. Draws nothing and returns why when the program cannot run here: no
  // terminal on stdin or stdout, an unknown TERM, a terminal without cursor addressing.
  std::optional<std::string> open() override;

  // Lets any thread end a wait, as a key does (the phones' hub, when a key or a seat comes).
  // Until enabled, nothing but the terminal and the end signals is in the wait.
  void enableWake() override;
  void wake() override;

  // Shows `panel` right of the screen from now on, in a terminal of at least 114 columns; the
  // two stand centred together.
  void showSidePanel(const SidePanel& panel) override;

  // Told `true` when the game's clock comes to stand (the game cannot be seen or run) and `false`
  // when it runs again; on the game's thread.
  void onStandingStill(std::function<void(bool)> listener) override {
    clock_.onStanding(std::move(listener));
  }

  bool hasColor() const override { return cells_.hasColor(); }
  void present(const ScreenCells& cells, CursorState cursor) override;
  void takeKeys(std::vector<std::string>& keys) override;
  double now() override;
  void waitUntil(double seconds) override;
  std::uint32_t clockSeed() override;
  void playTone(double start, double hz, double duration) override;
  void close() override;

 private:
  void askToGrow();
  bool takeSize();
  void bufferWholeUpdates();
  void learnSynchronizedOutput();
  void draw();
  bool panelFits() const;
  void drawNotice();
  void update();
  void awaitOutput();
  void standStill(bool sinceLastLook);
  void noticeStop();
  void runAgain();
  void answerSignals();
  void suspend();
  void comeBack();
  void showCursor(bool visible);
  void relayout();
  bool readInput();
  void keep(const std::string& key);
  void giveStderrBack();

  PausableClock clock_;
  long continuationsSeen_ = 0;
  ToneSink& speaker_;
  screen* screen_ = nullptr;
  int savedStderr_ = -1;
  CellWriter cells_;
  KeyDecoder decoder_;
  std::vector<std::string> pending_;  // keys read while waiting, for takeKeys
  int wakeFd_ = -1;                   // an eventfd, once the wake is enabled
  std::optional<SidePanel> panel_;    // the phones' panel, once there is one
  bool panelDrawn_ = false;           // the panel as it is stands on the terminal

  ScreenCells page_{};  // the last page presented: what a redraw shows
  CursorState cursor_;
  ScreenCells shown_{};  // what stands on the terminal now
  bool shownValid_ = false;
  bool noticeShown_ = false;
  int cursorShown_ = -1;             // as last set with curs_set; -1 unknown
  std::string syncStart_, syncEnd_;  // the marks of synchronized output, where announced
};
