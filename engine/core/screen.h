#pragma once
// The screen the game is shown on: its size in pixels (the window sets it;
// headless runs keep the default) and the sleep setting the window applies.
namespace kv {

struct SleepTimeout {
  static constexpr int NeverSleep = -1;     // the display stays on (no screen saver)
  static constexpr int SystemSetting = -2;  // whatever the desktop decides
};

struct Screen {
  int width = 1280;
  int height = 720;
  int sleepTimeout = SleepTimeout::SystemSetting;
};

}  // namespace kv
