#pragma once
// What the phones may see and do at this moment, read from the program-wide state and the screen
// without changing either: the hub lets a phone buzz only while the round waits for a buzz, and
// type only while its own player's answer field waits for keys.
#include "phones/hub.h"

// Game thread.
phones::Phase phonePhase();
