#include "words/own_words.h"

#include <cstdio>
#include <fstream>

#include "words/word_file.h"
#include "words/word_list.h"

namespace {

// One line for the list that cannot play at all.
// When it left words out, --check-words tells why, line by line.
std::string refusalLine(const std::string& path, const WordReading& reading, bool pointToCheck) {
  std::string line = "letterhutsels: " + path + " " + *reading.refusal;
  if (pointToCheck && reading.leftOutCount > 0)
    line += " (--check-words=" + path + " zegt per regel waarom)";
  return line + "\n";
}

std::string notesOf(const std::string& prefix, const WordReading& reading) {
  std::string text;
  for (const std::string& note : readingNotes(reading)) text += prefix + note + "\n";
  return text;
}

}  // namespace

bool takeWordFile(const std::string& path) {
  WordReading reading = readWordFile(path);
  if (reading.refusal) {
    std::fputs(refusalLine(path, reading, true).c_str(), stderr);
    return false;
  }
  std::string text = notesOf("letterhutsels: " + path + ", ", reading);
  text += "letterhutsels: woorden uit " + path + ": " + wordCountText(reading.words.size()) + "\n";
  std::fputs(text.c_str(), stderr);
  ownWords = std::move(reading.words);
  ownWordsName = wordFileName(path);
  return true;
}

WordCheck checkWordFile(const std::string& path, const std::string& dictionary) {
  WordCheck check;
  WordReading reading = readWordFile(path);
  if (reading.refusal) {
    check.out = notesOf(path + ", ", reading);
    check.err = refusalLine(path, reading, false);
    check.status = 2;
    return check;
  }
  check.out = notesOf(path + ", ", reading);
  const std::size_t count = reading.words.size();
  check.out += path + ": " + wordCountText(count) + (count == 1 ? " speelt" : " spelen") + " mee\n";
  std::ifstream words(dictionary);
  if (!words) {
    check.err = "letterhutsels: " + dictionary +
                " ontbreekt (het Debian-pakket wdutch): de spelling is niet nagekeken\n";
    return check;
  }
  auto unknown = unknownWords(reading.words, words);
  for (std::size_t i : unknown)
    check.out += path + ", regel " + std::to_string(reading.wordLines[i]) + ": " +
                 reading.words[i] + " staat niet in de woordenlijst van OpenTaal (een naam of " +
                 "een tikfout?)\n";
  check.out += path + ": OpenTaal kent " + std::to_string(reading.words.size() - unknown.size()) +
               " van de " + wordCountText(reading.words.size()) + "\n";
  return check;
}
