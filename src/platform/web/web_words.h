#pragma once
// The web page's own words and longer answer time (words.js), taken into the game as it starts;
// and the game's reader of word lists, which the page calls to check a pasted or picked list.

// Sets ownWords, ownWordsName and answerSeconds from what the page keeps, and tells the page
// which list plays.
void takePageChoices();
