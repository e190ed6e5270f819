#include "console/console.h"
#include "shell/start_up.h"

int main() { return 0; }
