#pragma once
// A failure the program cannot play past, said on its own screen too: started from the desktop's
// menu, nobody reads stderr. Stands until a key (or the window's close).
#include <string>

void showFailure(const std::string& text);
