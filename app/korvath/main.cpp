// korvath: the game. A window when a display is available (or asked for),
// otherwise headless on the virtual clock.
#include <cstdio>
#include <cstdlib>

#include "app/korvath/headless.h"
#include "app/korvath/options.h"

#ifdef KORVATH_HAS_FRONTEND
#include "app/korvath/window.h"
#endif

int main(int argc, char** argv) {
  RunOptions options;
  if (auto code = parseOptions(argc, argv, options)) return *code;

  bool wantWindow = !options.headless;
#ifdef KORVATH_HAS_FRONTEND
  if (wantWindow) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display && *display) || (wayland && *wayland)) return runWindow(options);
    std::fprintf(stderr, "korvath: no display available; running the headless autoplay demo instead\n");
  }
#else
  if (wantWindow) std::fprintf(stderr, "korvath: built without the window; running headless\n");
#endif
  if (wantWindow && options.play.empty() && !options.seconds) options.autoplay = true;
  return runHeadless(options);
}
