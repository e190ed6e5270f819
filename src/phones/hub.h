#pragma once
// The phones' hub: a small HTTP and WebSocket server on its own thread that seats up to three
// players' phones (and some spectators) and turns what they press into the keys their players
// could press at that moment. It knows keys and a phase, never the game: the game thread hands it
// a plain Phase, and takes from it keys in pollKey's form, which enter the type-ahead buffer where
// the keyboard's do.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/backend.h"

namespace phones {

using Clock = std::chrono::steady_clock;

// What a phone may see and do now, filled on the game thread from the program-wide state.
struct Phase {
  enum class Screen : std::uint8_t {
    join,         // the join screen
    menu,         // the main menu, the instructions, the title
    playerCount,  // the host chooses how many play
    round,        // a round: the word is being revealed (see buzzOpen)
    answer,       // a player's answer field is open (see answering)
    verdict,      // the verdict of a round stands
    result,       // the final ranking stands
  };
  Screen screen = Screen::menu;
  int players = 0;             // players in the game now, 0 outside a game
  bool buzzOpen = false;       // the round waits for a buzz
  int answering = 0;           // the player (1-3) whose answer field is open, 0 for none
  int answered = 0;            // the player whose answer the verdict judges, 0 for none
  int round = 0;               // 1-10 in a game
  int points = 0;              // the points at stake
  std::string field;           // the answer field's text as the screen shows it (ASCII letters)
  bool standingStill = false;  // the host's clock stands still (suspended, hidden, too small)
  std::array<int, 3> scores{};
  std::string verdict;           // the verdict's line as the screen shows it, empty for none
  std::string word;              // the round's word once the screen has revealed it
  std::array<int, 3> ranking{};  // the players as the result screen lists them, 0 for none

  friend bool operator==(const Phase&, const Phase&) = default;
};

struct Seat {
  bool taken = false;      // a phone holds this seat (its token), connected or not
  bool connected = false;  // and is connected now, and heard from lately

  friend bool operator==(const Seat&, const Seat&) = default;
};

struct HubOptions {
  std::string bindAddress;    // empty: the address of the default route
  std::uint16_t port = 8021;  // 0: any free port (the tests)
  int portsToTry = 1;         // a port in use gives way to the next, up to this many in all
  // A connection that has not joined by then is closed; so is a request that takes longer.
  std::chrono::milliseconds joinTimeout{5000};
  // Where the room (its code and secret, the seats' tokens) is kept for a restart; empty: not
  // kept. See room_store.h.
  std::string roomFile = {};
};

class Hub {
 public:
  // Listens and starts the network thread. `wake` is called from that thread whenever takeKeys
  // has something new or the seats changed; it must be safe to call from any thread. Throws
  // std::runtime_error with one line a player can act on when it cannot listen.
  Hub(HubOptions options, std::function<void()> wake);
  ~Hub();  // stops the thread and closes every connection
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  std::string joinUrl() const;        // "HTTP://ADDRESS:PORT/J/SECRET", upper case for the QR code
  std::string address() const;        // "http://ADDRESS:PORT/", as it is written out for typing
  std::string viewerAddress() const;  // "http://ADDRESS:PORT/scherm", the big screen in a browser
  std::string roomCode() const;       // four letters
  // A new code and secret: the old ones admit no one from now on; the seated phones keep their
  // seats (their tokens admit them).
  void newRoom();
  // Too many wrong codes were typed: for a while only the QR code's secret admits a new phone.
  bool typedCodesPaused() const;
  std::array<Seat, 3> seats() const;
  int spectators() const;
  void freeSeat(int player);  // 1-3: the phone there watches, its token never seats again
  bool anyPhoneConnected() const;

  // Game thread. Cheap when the phase has not changed; tells the phones when it has.
  void publish(const Phase& phase);

  // Game thread: appends the keys the phones sent that their players may press now (a buzz
  // decided by the arbiter, letters, Backspace and Enter into the answering player's own field),
  // oldest first.
  void takeKeys(std::vector<std::string>& keys);

  // Game thread: a key from the keyboard, arrived at `arrival`. While a phone is connected and a
  // buzz is open, a buzz key (player 1: "1" or " ", 2: "2" or "\r", 3: "3" or "\t") joins the
  // arbiter's race and is kept: returns true, and the winner's digit comes out of takeKeys later.
  // Otherwise returns false and the key goes on as it is.
  bool keepKeyboardBuzz(const std::string& key, Clock::time_point arrival);

  // Game thread: while a press is being judged, when its verdict is due; none once the race is
  // decided (a verdict due by now is given first) or while nobody has pressed.
  std::optional<Clock::time_point> buzzDeadline();

  // Game thread: the page and the cursor as the backend is handed them, `seconds` on the
  // console's clock (the blink's phase); cheap when nothing changed. The viewers get it.
  void show(const ScreenCells& cells, CursorState cursor, bool monochrome, double seconds);
  // Game thread: a tone of the speaker's timeline, for the viewers to play at the same moment.
  void playNote(Clock::time_point start, double hz, double seconds);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace phones
