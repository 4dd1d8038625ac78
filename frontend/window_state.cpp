#include "frontend/window_state.h"

namespace frontend {

namespace {
constexpr const char* kWidth = "WindowWidth";
constexpr const char* kHeight = "WindowHeight";
constexpr const char* kFullscreen = "WindowFullscreen";
}  // namespace

WindowState WindowState::load(const kv::PreferenceStore& prefs, WindowState fallback) {
  WindowState s = fallback;
  const int w = prefs.GetInt(kWidth, -1), h = prefs.GetInt(kHeight, -1);
  // A size the store mangled or that no screen has is not worth a broken window.
  if (w >= kMinWidth && h >= kMinHeight && w <= kMaxSide && h <= kMaxSide) {
    s.width = w;
    s.height = h;
  }
  if (prefs.HasKey(kFullscreen)) s.fullscreen = prefs.GetInt(kFullscreen, 0) != 0;
  return s;
}

void WindowState::save(kv::PreferenceStore& prefs) const {
  prefs.SetInt(kWidth, width);
  prefs.SetInt(kHeight, height);
  prefs.SetInt(kFullscreen, fullscreen ? 1 : 0);
  prefs.saveIfDirty();
}

}  // namespace frontend
