#pragma once
// Throwing away the keys typed before a screen was ready for them.

// Empties the type-ahead buffer; the keys in it are lost without a beep.
void discardPendingKeys();
