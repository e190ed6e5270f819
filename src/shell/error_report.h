#pragma once
// The beep for a key that is not accepted, and the report of a trapped error on row 25.

void errorBeep();
void reportError();
