#include "shell/error_report.h"

#include "console/console.h"
#include "shell/shell_state.h"

void errorBeep() {
  console.sound(200, 2);
}

void reportError() {
  shell.errorCode = static_cast<short>(console.errorCode());
  if (shell.errorCode == corruptedTextMemory) console.endProgram();
  console.locate(25, 1, false);
  console.print("Fout");
  console.printNumber(shell.errorCode);
  console.print("op adres");
  console.printNumber(console.errorPlace());
}
