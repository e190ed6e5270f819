// letterhutsels in a web page: the same program as the terminal's, on the page's console, which
// is told the screen at hand for its buttons.
#include <emscripten.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/game_driver.h"
#include "game/game_state.h"
#include "game/word_entry.h"
#include "platform/web/page_phase.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_backend.h"
#include "platform/web/web_words.h"
#include "shell/program_run.h"
#include "words/word_list.h"
#include "words/word_reader.h"

namespace {

// Whether the screen shows `text` from (row, column), 1-based.
bool shows(int row, int column, std::string_view text) {
  const auto& cells = console.cells();
  auto first = static_cast<std::size_t>((row - 1) * screenColumns + column - 1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((cells[first + i] & 0xFF) != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// A game runs exactly while its award table exists; the menus and the abort dialog are told by
// the lines they show.
PagePhase pagePhase() {
  if (!roundAward.empty()) {
    if (shows(13, 30, "Spel afbreken? (J/N)")) return {PageScreen::question};
    if (game.roundNumber > game.roundsPerGame) return {PageScreen::result};
    if (console.cursorVisible()) return {PageScreen::answer};
    return {PageScreen::round, game.playerCount};
  }
  if (shows(20, 30, "Kies het aantal spelers")) return {PageScreen::playerCount};
  if (shows(20, 30, "Kies een mogelijkheid")) return {PageScreen::menu};
  return {PageScreen::instructions};
}

constexpr short roomyAnswerSeconds = 60;  // "Ruime tijd"

std::string join(const std::vector<std::string>& lines, char between) {
  std::string text;
  for (const std::string& line : lines)
    text += (text.empty() ? "" : std::string(1, between)) + line;
  return text;
}

// The page's own list and time, as the game starts; the page is told which list plays.
void takePageChoices() {
  PageChoices choices = pageChoices();
  if (choices.roomyTime) answerSeconds = roomyAnswerSeconds;
  WordReading reading = readWords(choices.words);
  if (!reading.refusal) {
    ownWords = std::move(reading.words);
    ownWordsName = choices.wordsName;
  }
  tellPagePlaying(ownWordsName, static_cast<int>(ownWords.size()));
}

}  // namespace

// The reader's word on `size` bytes at `bytes`, for the page (words.js): the refusal (or an empty
// line), the words that play with blanks between them, then a line for each note.
extern "C" EMSCRIPTEN_KEEPALIVE void lhReadWordList(const char* bytes, int size) {
  WordReading reading = readWords(std::string_view(bytes, static_cast<std::size_t>(size)));
  answerPage(reading.refusal.value_or("") + "\n" + join(reading.words, ' ') + "\n" +
             join(readingNotes(reading), '\n'));
}

int main() {
  WebAudio sound;
  WebBackend backend(sound, pagePhase);
  takePageChoices();
  int status = runProgram(backend);
  backend.showEnd(status);
  return status;
}
