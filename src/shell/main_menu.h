#pragma once
// The main menu: play, read the instructions or end the program.

void showMainMenu();
