// The window's size and fullscreen choice outlive the run, and a stored size
// that no window could have is not used.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "frontend/window_state.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

TEST(WindowStateTest, KeptAcrossRunsAndBadSizesFallBack) {
  kv::test::TempDir dir;
  kv::Log log;
  log.setStderr(false);
  const WindowState fallback{1280, 720, false};
  {
    kv::PreferenceStore prefs(dir.file("prefs.json"), log);
    const WindowState none = WindowState::load(prefs, fallback);
    EXPECT_EQ(none.width, 1280);
    EXPECT_FALSE(none.fullscreen);
    WindowState{1024, 768, true}.save(prefs);
  }
  kv::PreferenceStore again(dir.file("prefs.json"), log);
  const WindowState kept = WindowState::load(again, fallback);
  EXPECT_EQ(kept.width, 1024);
  EXPECT_EQ(kept.height, 768);
  EXPECT_TRUE(kept.fullscreen);

  for (auto [w, h] : {std::pair{0, 768}, {100, 100}, {1024, -5}, {90000, 768}}) {
    again.SetInt("WindowWidth", w);
    again.SetInt("WindowHeight", h);
    const WindowState s = WindowState::load(again, fallback);
    EXPECT_EQ(s.width, 1280) << w << "x" << h;
    EXPECT_EQ(s.height, 720) << w << "x" << h;
  }
}

}  // namespace
}  // namespace frontend
