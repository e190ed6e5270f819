#pragma once

[[noreturn]] void startUp();
void prepareScreen();
void initGlobals();
