#include "words/word_reader.h"

#include <string>
#include <unordered_map>

#include "console/cp437.h"

namespace {

constexpr std::size_t shortestWord = 9, longestWord = 12;

// Decodes strict UTF-8 (no overlong forms, no surrogates); nothing when the bytes are not that.
std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    int more = lead < 0x80                   ? 0
               : lead >= 0xC2 && lead < 0xE0 ? 1
               : lead >= 0xE0 && lead < 0xF0 ? 2
               : lead >= 0xF0 && lead < 0xF5 ? 3
                                             : -1;
    if (more < 0 || bytes.size() - i <= static_cast<std::size_t>(more)) return std::nullopt;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      c = c << 6 | (next & 0x3F);
    }
    const bool overlong = (more == 2 && c < 0x800) || (more == 3 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
    text += c;
    i += static_cast<std::size_t>(more) + 1;
  }
  return text;
}

// Control characters have no place in a text a person wrote, besides the blanks among them.
bool isControl(char32_t c) {
  bool blank = c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  return (c < 0x20 && !blank) || (c >= 0x7F && c < 0xA0);
}

bool isSeparator(char32_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == ',' || c == ';' ||
         c == 0xA0 || (c >= 0x2002 && c <= 0x200A) || c == 0x202F || c == 0x3000;
}

// Marks that leave the word as it is: combining accents (an é written as e and its accent), the
// soft hyphen and the zero-width characters that documents hide in words.
bool isSilent(char32_t c) {
  return (c >= 0x300 && c <= 0x36F) || c == 0xAD || (c >= 0x200B && c <= 0x200D) || c == 0xFEFF;
}

struct Fold {
  char32_t first, last;
  const char* letters;
};

// The Latin letters with accents and the like, as the letters A to Z they fold to.
constexpr Fold folds[] = {
    {U'À', U'Å', "A"},  {U'Æ', U'Æ', "AE"}, {U'Ç', U'Ç', "C"},  {U'È', U'Ë', "E"},
    {U'Ì', U'Ï', "I"},  {U'Ð', U'Ð', "D"},  {U'Ñ', U'Ñ', "N"},  {U'Ò', U'Ö', "O"},
    {U'Ø', U'Ø', "O"},  {U'Ù', U'Ü', "U"},  {U'Ý', U'Ý', "Y"},  {U'Þ', U'Þ', "TH"},
    {U'ß', U'ß', "SS"}, {U'à', U'å', "A"},  {U'æ', U'æ', "AE"}, {U'ç', U'ç', "C"},
    {U'è', U'ë', "E"},  {U'ì', U'ï', "I"},  {U'ð', U'ð', "D"},  {U'ñ', U'ñ', "N"},
    {U'ò', U'ö', "O"},  {U'ø', U'ø', "O"},  {U'ù', U'ü', "U"},  {U'ý', U'ý', "Y"},
    {U'þ', U'þ', "TH"}, {U'ÿ', U'ÿ', "Y"},  {U'Ā', U'ą', "A"},  {U'Ć', U'č', "C"},
    {U'Ď', U'đ', "D"},  {U'Ē', U'ě', "E"},  {U'Ĝ', U'ģ', "G"},  {U'Ĥ', U'ħ', "H"},
    {U'Ĩ', U'ı', "I"},  {U'Ĳ', U'ĳ', "Y"},  {U'Ĵ', U'ĵ', "J"},  {U'Ķ', U'ĸ', "K"},
    {U'Ĺ', U'ł', "L"},  {U'Ń', U'ŋ', "N"},  {U'Ō', U'ő', "O"},  {U'Œ', U'œ', "OE"},
    {U'Ŕ', U'ř', "R"},  {U'Ś', U'š', "S"},  {U'Ţ', U'ŧ', "T"},  {U'Ũ', U'ų', "U"},
    {U'Ŵ', U'ŵ', "W"},  {U'Ŷ', U'Ÿ', "Y"},  {U'Ź', U'ž', "Z"},  {U'ſ', U'ſ', "S"},
};

// The letters A to Z that `c` stands for, or nothing.
const char* lettersOf(char32_t c) {
  static constexpr const char* alphabet[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                             "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                             "S", "T", "U", "V", "W", "X", "Y", "Z"};
  if (c >= 'A' && c <= 'Z') return alphabet[c - 'A'];
  if (c >= 'a' && c <= 'z') return alphabet[c - 'a'];
  for (const Fold& fold : folds)
    if (c >= fold.first && c <= fold.last) return fold.letters;
  return nullptr;
}

// Digits, punctuation and symbols, as far as a word list meets them; any other character that
// does not fold is a letter of another script.
bool isSign(char32_t c) {
  return c < 0x80 || (c >= 0xA0 && c <= 0xBF) || c == U'×' || c == U'÷' ||
         (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || c >= 0x1F000;
}

// The token as its writer sees it, in capitals where the letters have them.
std::string shown(std::u32string_view token) {
  std::string text;
  for (char32_t c : token) {
    bool lower = (c >= 'a' && c <= 'z') || (c >= U'à' && c <= U'þ' && c != U'÷');
    appendUtf8(text, lower ? c - 0x20 : c);
  }
  return text;
}

struct Folded {
  std::string word;        // the letters A to Z, IJ as Y
  const char* fault = {};  // why it is no word, when it is not one
};

Folded fold(std::u32string_view token) {
  Folded folded;
  for (char32_t c : token) {
    if (isSilent(c)) continue;
    if (const char* letters = lettersOf(c)) {
      folded.word += letters;
    } else {
      folded.fault = isSign(c) ? "heeft een teken dat geen letter is"
                               : "heeft een letter die het spel niet kent";
      return folded;
    }
  }
  for (std::size_t at; (at = folded.word.find("IJ")) != std::string::npos;)
    folded.word.replace(at, 2, "Y");
  return folded;
}

class Reader {
 public:
  explicit Reader(WordReading& reading) : reading_(reading) {}

  void take(std::u32string_view token, int line) {
    Folded folded = fold(token);
    if (folded.fault) return leaveOut(line, "'" + shown(token) + "' " + folded.fault);
    const std::string& word = folded.word;
    if (word.empty()) return;  // marks alone, which no one sees
    if (word.size() < shortestWord || word.size() > longestWord)
      return leaveOut(line, word + " heeft " + std::to_string(word.size()) +
                                (word.size() == 1 ? " letter" : " letters") +
                                ", een woord heeft er 9 tot 12");
    if (auto seen = firstLine_.find(word); seen != firstLine_.end())
      return leaveOut(line, word + " staat al op regel " + std::to_string(seen->second));
    if (reading_.words.size() == maxOwnWords)
      return leaveOut(line, word + " past er niet meer bij: een lijst heeft hoogstens " +
                                std::to_string(maxOwnWords) + " woorden");
    firstLine_.emplace(word, line);
    reading_.words.push_back(word);
    reading_.wordLines.push_back(line);
  }

 private:
  void leaveOut(int line, const std::string& why) {
    if (reading_.leftOutCount++ < maxLeftOutLines)
      reading_.leftOut.push_back("regel " + std::to_string(line) + ": " + why);
  }

  WordReading& reading_;
  std::unordered_map<std::string, int> firstLine_;
};

}  // namespace

std::optional<std::string> foldWord(std::string_view token) {
  auto text = decodeUtf8(token);
  if (!text) return std::nullopt;
  Folded folded = fold(*text);
  if (folded.fault) return std::nullopt;
  return folded.word;
}

WordReading readWords(std::string_view bytes) {
  WordReading reading;
  if (bytes.size() > maxWordListBytes) {
    reading.refusal = "is groter dan 1 MB";
    return reading;
  }
  auto text = decodeUtf8(bytes);
  bool control = false;
  for (std::size_t i = 0; text && !control && i < text->size(); ++i)
    control = isControl((*text)[i]);
  if (!text || control) {
    reading.refusal = "is geen tekst in UTF-8";
    return reading;
  }
  Reader reader(reading);
  int line = 1;
  std::u32string_view rest = *text;
  if (rest.starts_with(U'\uFEFF')) rest.remove_prefix(1);  // the mark some editors begin with
  bool comment = false;
  std::size_t tokenStart = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    const char32_t c = i < rest.size() ? rest[i] : U'\n';
    const bool ends = c == '\n' || (!comment && (isSeparator(c) || c == '#'));
    if (ends && !comment && i > tokenStart)
      reader.take(rest.substr(tokenStart, i - tokenStart), line);
    if (c == '#') comment = true;
    if (c == '\n') {
      ++line;
      comment = false;
    }
    if (ends) tokenStart = i + 1;
  }
  if (reading.words.empty()) reading.refusal = "heeft geen woord van 9 tot 12 letters";
  return reading;
}

std::string wordCountText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " woord" : " woorden");
}

std::vector<std::string> readingNotes(const WordReading& reading) {
  std::vector<std::string> notes = reading.leftOut;
  if (reading.leftOutCount > reading.leftOut.size())
    notes.push_back("en nog " + wordCountText(reading.leftOutCount - reading.leftOut.size()) +
                    " niet");
  if (!reading.words.empty() && reading.words.size() < fewWords)
    notes.push_back("let op: maar " + wordCountText(reading.words.size()) +
                    ", dus in een spel van 10 ronden komen woorden terug");
  return notes;
}
