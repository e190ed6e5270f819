#include "game/abort_dialog.h"

// In progress.
void confirmAbort() {}
void escapeCheck() {}
