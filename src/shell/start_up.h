#pragma once
// Start-up, the main loop and the end of the program.

[[noreturn]] void startUp();
void prepareScreen();
void initGlobals();
