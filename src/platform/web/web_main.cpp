// letterhutsels in a web page: the same program as the terminal's, on the page's console.
#include "platform/web/web_audio.h"
#include "platform/web/web_backend.h"
#include "shell/program_run.h"

int main() {
  WebAudio sound;
  WebBackend backend(sound);
  return runProgram(backend);
}
