#pragma once
// The page's side of its own words and longer answer time (words.js): what it keeps, and what it
// is told of them. The game's reader and the choices it makes of them are composed in
// web_main.cpp.
#include <string>

struct PageChoices {
  std::string wordsName;  // the list kept in the page's storage, empty when none
  std::string words;
  bool roomyTime = false;  // "Ruime tijd"
};

PageChoices pageChoices();
// Tells the page which list plays, and how many words it holds.
void tellPagePlaying(const std::string& name, int count);
// Hands the page the reader's answer on a list it asked about.
void answerPage(const std::string& answer);
