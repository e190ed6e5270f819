#include "shell/program_run.h"

#include <cstdio>
#include <exception>

#include "console/console.h"
#include "shell/start_up.h"

int runProgram(Backend& backend, const std::function<void()>& body) {
  try {
    console.attach(backend);
    body();  // startUp never returns: the program ends with a ProgramEnd
    backend.close();
  } catch (const ProgramEnd& end) {
    backend.close();
    return end.status;
  } catch (const std::exception& error) {
    backend.close();
    std::fprintf(stderr, "letterhutsels: %s\n", error.what());
    return 1;
  }
  return 0;
}
