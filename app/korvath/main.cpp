// korvath: the game. A window when a display is available (or asked for),
// otherwise headless on the virtual clock.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "app/korvath/headless.h"
#include "app/korvath/options.h"
#include "engine/services/throwaway_dir.h"
#include "content/content_dir.h"
#include "engine/core/log.h"

#ifdef KORVATH_HAS_FRONTEND
#include "app/korvath/window.h"
#endif

namespace {

bool displayAvailable() {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (display && *display) || (wayland && *wayland);
}

// A fault before the game runs: one line on stderr (and a message box when
// the game was to open a window), exit 1.
int startupFailure(const std::string& message, bool window) {
  const std::string line = kv::escapeControlCharacters(message);
  std::fprintf(stderr, "korvath: %s\n", line.c_str());
#ifdef KORVATH_HAS_FRONTEND
  if (window) showStartupError(line);
#else
  (void)window;
#endif
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  if (auto code = parseOptions(argc, argv, options)) return *code;

  bool wantWindow = !options.headless;
  bool window = false;
#ifdef KORVATH_HAS_FRONTEND
  window = wantWindow && displayAvailable();
  if (wantWindow && !window)
    std::fprintf(stderr, "korvath: no display available; running the headless autoplay demo instead\n");
#else
  if (wantWindow) std::fprintf(stderr, "korvath: built without the window; running headless\n");
#endif
  if (wantWindow && !window && options.play.empty() && options.replay.empty() && !options.seconds) options.autoplay = true;

  try {
    // The demo and --play runs keep their files only where they are told to.
    std::unique_ptr<kv::ThrowawayDataDir> throwaway;
    if (options.dataDir.empty() && (options.autoplay || !options.play.empty())) {
      throwaway = std::make_unique<kv::ThrowawayDataDir>();
      options.dataDir = throwaway->path();
      std::fprintf(stderr, "korvath: %s plays on a throwaway data directory (give --data-dir to keep its files)\n",
                   options.autoplay ? "the demo" : "--play");
    }
    options.contentDir =
        content::resolveContentDir(options.contentDir, kv::processEnvironment(), content::executablePath());
#ifdef KORVATH_HAS_FRONTEND
    if (window) return runWindow(options);
#endif
    return runHeadless(options);
  } catch (const std::exception& e) {
    if (options.verify) {
      std::fprintf(stderr, "korvath: %s\n", kv::escapeControlCharacters(e.what()).c_str());
      printVerifyFailure(e.what());
      return kVerifyCannotRun;
    }
    return startupFailure(e.what(), window);
  }
}
