#pragma once
// The window's size and fullscreen choice as the player left them, kept in
// the engine's preference store so the next start opens the same way.
#include "engine/services/prefs.h"

namespace frontend {

struct WindowState {
  int width = 1280, height = 720;
  bool fullscreen = false;
  static constexpr int kMinWidth = 640, kMinHeight = 400, kMaxSide = 8192;

  // What the store holds, each value checked; `fallback` for what it lacks.
  static WindowState load(const kv::PreferenceStore& prefs, WindowState fallback);
  void save(kv::PreferenceStore& prefs) const;  // and writes the store's file
};

}  // namespace frontend
