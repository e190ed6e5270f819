#pragma once

void errorBeep();
void reportError();
