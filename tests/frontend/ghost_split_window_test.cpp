// The ghost's splits as a player sees them: a first attempt at career level 1
// (headless) leaves the level's ghost in the data directory, then a second
// attempt is driven in the window on the same directory. At every checkpoint
// the split label must come up and be drawn: the window's own pixels, read
// back under the label, show its colour.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "content/session.h"
#include "frontend/scene_snapshot.h"
#include "frontend/ui_layout.h"
#include "frontend/window.h"
#include "game/play/check_point.h"
#include "game/replay/ghost_car.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

content::SessionOptions levelOne(const std::string& dataDir, bool headless) {
  content::SessionOptions o;
  o.dataDir = dataDir;
  o.seed = 3;
  o.headless = headless;
  o.logToStderr = false;
  o.play = "career:1";
  o.ads = "fill=0";
  return o;
}

// Pixels within the label's rectangle that have its colour (the text's
// strokes, whatever their antialiased edges).
int pixelsOfColour(const RgbaImage& shot, const Rect& r, kv::Color c) {
  int n = 0;
  const int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(shot.width, static_cast<int>(r.xMax()));
  // The rectangle has its origin at the bottom left, the picture's rows run from the top.
  const int y0 = std::max(0, static_cast<int>(shot.height - r.yMax())),
            y1 = std::min(shot.height, static_cast<int>(shot.height - r.y));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* p = &shot.pixels[(static_cast<std::size_t>(y) * shot.width + x) * 4];
      if (std::abs(p[0] - c.r * 255) < 40 && std::abs(p[1] - c.g * 255) < 40 && std::abs(p[2] - c.b * 255) < 40) ++n;
    }
  return n;
}

TEST(GhostSplitWindow, TheSplitIsDrawnAtEveryCheckpointOfAnAttemptBesideTheGhost) {
  KV_NEEDS_DISPLAY();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  kv::test::TempDir data;
  {
    level_test::resetStatics();
    content::GameSession first(levelOne(data.path(), true));
    ASSERT_TRUE(first.start());
    for (long i = 0; i < 60 * 120 && !first.finished(); ++i) first.frame(1.0 / 60);
    ASSERT_TRUE(first.finished());
    ASSERT_EQ(first.exitCode(), 0) << first.resultLine();
  }
  ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(data.path()) / "replays" / "ghost-career-1.kvr"));

  level_test::resetStatics();
  content::GameSession session(levelOne(data.path(), false));
  WindowOptions w;
  w.width = 1280;
  w.height = 720;
  w.vsync = false;
  w.shadows = false;
  Window window(session.engine(), w);
  ASSERT_TRUE(session.start());

  int checkpoints = 0, drawn = 0;
  std::size_t splitsSeen = 0;
  bool ghostSeen = false;
  SceneCollector collector;
  for (long i = 0; i < 60 * 120 && !session.finished(); ++i) {
    session.frame(window.pollEvents());
    window.render();
    const GhostCar* ghost = GhostCar::instance.getIfAlive();
    const ReplayRecorder* recorder = ReplayRecorder::instance.getIfAlive();
    ghostSeen = ghostSeen || (ghost && ghost->ghost);
    if (ghost && recorder && recorder->attempt().header.splits.size() > splitsSeen) {
      // A checkpoint was passed on this step; its split shows on this frame.
      splitsSeen = recorder->attempt().header.splits.size();
      ++checkpoints;
      kv::Text* label = ghost->splitLabel.getIfAlive();
      ASSERT_NE(label, nullptr);
      EXPECT_TRUE(label->gameObject().activeInHierarchy()) << "checkpoint " << checkpoints;
      SceneSnapshot snap;
      collector.collect(session.engine(), snap);
      const kv::Vec2 size{static_cast<float>(window.width()), static_cast<float>(window.height())};
      for (const CanvasLayout& layout : layoutCanvases(snap.canvases, size))
        for (const UiNode& n : layout.nodes)
          if (n.text == label) {
            const int lit = pixelsOfColour(window.readPixels(), n.rect, label->color);
            EXPECT_GT(lit, 40) << "checkpoint " << checkpoints << ": '" << label->text << "' is not to be seen";
            drawn += lit > 40;
          }
    }
    window.present();
  }
  EXPECT_TRUE(ghostSeen) << "the ghost drives in the window";
  EXPECT_EQ(session.exitCode(), 0);
  EXPECT_EQ(checkpoints, 4) << "level 1's four checkpoints";
  EXPECT_EQ(drawn, checkpoints);
}

}  // namespace
}  // namespace frontend
