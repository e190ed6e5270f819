#include "shell/pending_keys.h"

#include "console/console.h"

void discardPendingKeys() {
  while (!console.pollKey().empty()) {
  }
}
