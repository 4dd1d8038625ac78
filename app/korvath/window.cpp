#ifdef KORVATH_HAS_FRONTEND
#include "app/korvath/window.h"

#include <SDL.h>

#include <cstdio>
#include <exception>

#include "app/korvath/headless.h"
#include "content/session.h"
#include "engine/services/services.h"
#include "engine/render/quality.h"
#include "frontend/window.h"
#include "frontend/window_state.h"

int runWindow(const RunOptions& options) {
  content::GameSession session(sessionOptionsFrom(options, false));

  frontend::WindowOptions w;
  w.width = options.windowWidth;
  w.height = options.windowHeight;
  w.fullscreen = options.fullscreen;
  w.fitScreen = !options.windowSizeGiven;
  // Without --window or --fullscreen the window opens as it was left.
  if (auto& prefs = session.engine().services().prefs) {
    const frontend::WindowState last = frontend::WindowState::load(*prefs, {w.width, w.height, w.fullscreen});
    if (!options.windowSizeGiven) w.width = last.width, w.height = last.height;
    if (!options.fullscreen) w.fullscreen = last.fullscreen;
  }
  w.keepState = true;
  // --quality is the settings popup's choice made on the command line.
  if (auto& prefs = session.engine().services().prefs; prefs && !options.quality.empty()) {
    const kv::GraphicsQuality q = kv::parseGraphicsQuality(options.quality).value_or(kv::GraphicsQuality::Auto);
    if (q == kv::GraphicsQuality::Auto) prefs->DeleteKey(kv::kGraphicsQualityPref);
    else prefs->SetInt(kv::kGraphicsQualityPref, static_cast<int>(q));
  }
  w.fontCacheDir = frontend::userCacheDir("fonts");
  w.screenshotDir = options.screenshotsDir;
  w.assetDirs = {options.contentDir};

  int code = 0;
  try {
    // The window first, so it sees the first scene load.
    frontend::Window window(session.engine(), w);
    // Focus lost and regained are the application's background and foreground.
    kv::Engine& engine = session.engine();
    window.onFocusChanged([&engine](bool focused) { engine.setApplicationPaused(!focused); });
    if (!session.start()) {
      showStartupError(session.startError());
      return 1;
    }
    bool closed = false;
    while (!session.finished()) {
      const double dt = window.pollEvents();
      if (window.closeRequested()) {
        closed = true;
        break;
      }
      const Uint64 start = SDL_GetPerformanceCounter();
      session.frame(dt);
      window.setSimulationTime(static_cast<double>(SDL_GetPerformanceCounter() - start) /
                               static_cast<double>(SDL_GetPerformanceFrequency()));
      window.draw();
    }
    // Closing the window is how a player leaves; a driver's outcome counts only when it finished.
    code = closed ? 0 : session.exitCode();
  } catch (const std::exception& e) {
    session.log().error(std::string("Window: ") + e.what());
    showStartupError(std::string("Window: ") + e.what());
    return 1;
  }
  const std::string line = session.resultLine();
  if (!line.empty()) std::printf("%s\n", line.c_str());
  return code;
}
void showStartupError(const std::string& message) {
  if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Korvath cannot start", message.c_str(), nullptr) != 0)
    std::fprintf(stderr, "korvath: no message box (%s)\n", SDL_GetError());
}
#endif
