// letterhutsels in a web page: the same start-up as the terminal's, on the page's console.
#include <cstdio>
#include <exception>

#include "console/console.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_backend.h"
#include "shell/start_up.h"

int main() {
  WebAudio sound;
  WebBackend backend(sound);
  try {
    console.attach(backend);
    startUp();
  } catch (const ProgramEnd& end) {
    backend.close();
    return end.status;
  } catch (const std::exception& error) {
    backend.close();
    std::fprintf(stderr, "letterhutsels: %s\n", error.what());
    return 1;
  }
}
