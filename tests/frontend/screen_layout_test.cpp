// The game's screens laid out at 4:3, 16:10, 21:9 and 800x600: every control
// and every label inside the window, and no two labels over each other. No
// window is needed: the layout and the text measure are the ones the window
// draws with.
#include <filesystem>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "content/drivers/play_driver.h"
#include "content/game_scenes.h"
#include "content/level/level_scene.h"
#include "frontend/font.h"
#include "frontend/scene_snapshot.h"
#include "frontend/ui_layout.h"
#include "game/menus/bests_board.h"
#include "game/replay/world_ghosts.h"
#include "engine/services/services.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/vehicle_spawner.h"
#include "tests/support/test_world.h"
#include "tests/support/ui_driver.h"

namespace frontend {
namespace {

// An empty string also counts as blank, because the search then finds no character and returns
// npos.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

struct WindowSize {
  const char* name;
  kv::Vec2 pixels;
};
// 1024x768 and 800x600 share one aspect ratio, so that pair tests a change of size alone, while
// the others change the shape.
constexpr WindowSize kSizes[] = {
    {"4:3", {1024, 768}}, {"16:10", {1280, 800}}, {"21:9", {2560, 1080}}, {"800x600", {800, 600}}};

// A test brings up a screen, lets it settle with run(), then calls check(), which judges whatever
// the engine holds at that moment.
class ScreenLayout : public ::testing::Test {
 protected:
  // A skip or fatal failure here keeps the test body from running. The regular face must get index
  // 0, since check() uses that number for plain text; the bold face is optional.
  void SetUp() override {
    if (!std::filesystem::exists(kFontRegular)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string error;
    ASSERT_EQ(atlas.addFace(kFontRegular, error), 0) << error;
    atlas.addFace(kFontBold, error);
    content::registerGameScenes(world.engine());
  }

  // A panel drawn after the point (a dialog's dimmed backdrop, a lock's shade) hides it.
  static bool covered(const std::vector<CanvasLayout>& layouts, std::size_t ci, std::size_t ni, kv::Vec2 c) {
    // Follows the drawing order: the later nodes of the same canvas first, then every node of the
    // canvases after it. Starting at ni + 1 keeps a control's own image from hiding it.
    for (std::size_t cj = ci; cj < layouts.size(); ++cj)
      for (std::size_t nj = cj == ci ? ni + 1 : 0; nj < layouts[cj].nodes.size(); ++nj) {
        const UiNode& n = layouts[cj].nodes[nj];
        if (n.image && n.image->color.a >= 0.5f && n.rect.contains(c)) return true;
      }
    return false;
  }

  // The rectangle holds the measured bounds of the text, not the layout box it was given.
  struct Label {
    std::string name, text;
    Rect drawn;
  };

  // One snapshot serves all the window sizes, and the engine does not advance between them, so
  // each size lays out the same state.
  void check(const std::string& screen) {
    SceneSnapshot snap;
    collector.collect(world.engine(), snap);
    for (const WindowSize& size : kSizes) {
      SCOPED_TRACE(screen + " at " + size.name);
      const auto layouts = layoutCanvases(snap.canvases, size.pixels);
      const Rect window{0, 0, size.pixels.x, size.pixels.y};
      // Half a pixel of slack on each side absorbs rounding in the layout.
      auto inside = [&](const Rect& r) {
        return r.x >= window.x - 0.5f && r.y >= window.y - 0.5f && r.xMax() <= window.xMax() + 0.5f &&
               r.yMax() <= window.yMax() + 0.5f;
      };
      std::vector<Label> labels;
      for (std::size_t ci = 0; ci < layouts.size(); ++ci)
        for (std::size_t ni = 0; ni < layouts[ci].nodes.size(); ++ni) {
          const UiNode& n = layouts[ci].nodes[ni];
          // A control is judged by its layout rectangle, and only when its centre is not hidden.
          // The node is still examined for text afterwards, as it may carry both.
          if ((n.button || n.toggle) && !covered(layouts, ci, ni, n.rect.center())) {
            EXPECT_TRUE(inside(n.rect)) << "control " << n.object->name << " at " << n.rect.x << "," << n.rect.y
                                        << " " << n.rect.w << "x" << n.rect.h;
          }
          const kv::Text* t = n.text;
          if (!t || blank(t->text) || t->color.a < 0.5f) continue;
          const int face = t->bold && atlas.faceCount() > 1 ? 1 : 0;
          // The font size is multiplied by the canvas's scale and the node's own, so the measured
          // text matches its size in this window. Measuring the text rather than n.rect catches a
          // string too long for its box.
          const Rect drawn =
              layoutText(atlas, face, t->text, t->fontSize * layouts[ci].scale * n.scale, n.rect, t->alignment).bounds;
          if (covered(layouts, ci, ni, drawn.center())) continue;
          EXPECT_TRUE(inside(drawn)) << "label " << n.object->name << " '" << t->text << "' at " << drawn.x << ","
                                     << drawn.y << " " << drawn.w << "x" << drawn.h;
          labels.push_back({n.object->name, t->text, drawn});
        }
      for (std::size_t i = 0; i < labels.size(); ++i)
        for (std::size_t j = i + 1; j < labels.size(); ++j) {
          const Rect& a = labels[i].drawn;
          const Rect& b = labels[j].drawn;
          // Width and height of the shared area, negative when the labels are apart. Both must
          // exceed one pixel to fail: spans 100 to 200 and 199.5 to 300 share 0.5, which passes.
          const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
          const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
          EXPECT_FALSE(w > 1 && h > 1) << "labels overlap: " << labels[i].name << " '" << labels[i].text << "' and "
                                       << labels[j].name << " '" << labels[j].text << "'";
        }
      // Without this, a screen that failed to appear would pass, having nothing to check.
      EXPECT_FALSE(labels.empty());
    }
  }

  // Time is counted at sixty frames a second and rounded to the nearest frame: run(0.1) steps 6
  // frames and run(1.0 / 60) steps one.
  void run(double seconds) {
    const long n = static_cast<long>(seconds * 60 + 0.5);
    for (long i = 0; i < n; ++i) {
      world.engine().frame(kv::test::TestWorld::kFrame);
      // The menu test has no pilot and presses the controls itself. In the level test the pilot
      // acts after each engine frame.
      if (pilot) pilot->frame(world.engine());
    }
  }

  kv::test::TestWorld world;
  // Built from world's engine, so world has to stay declared above it.
  kv::test::UiDriver ui{world.engine()};
  FontAtlas atlas;
  SceneCollector collector;
  std::unique_ptr<content::PlayDriver> pilot;
};

// Each screen is reached by a press on the one before, so the order is fixed and a failed press
// ends the test.
TEST_F(ScreenLayout, MenusFitEveryWindowShape) {
  world->loadSceneNow("Boot");
  world->loadSceneNow("UIScene");
  run(0.5);
  check("main menu");
  // The board of bests in its WORLD view, every row filled with the widest a row can be.
  ASSERT_TRUE(ui.press("MenuCanvas/MainMenu/Leaderboard"));
  ASSERT_TRUE(ui.press("PopupCanvas/BestsBoard/Frame/Card/World"));
  run(0.1);
  check("world board, offline");
  auto* board = ui.object("PopupCanvas/BestsBoard")->GetComponent<BestsBoard>();
  std::vector<world_board::Entry> rows;
  // 3599.9 seconds is just short of an hour. Every row carries the same 64-character string.
  for (int i = 1; i <= world_board::kTopRows; ++i)
    rows.push_back({i, world_board::shownName("WWWWWWWWWWWWWWWWWW"), 3599.9f, 0, "2027-12-31", std::string(64, 'a'), i == 3});
  // The ghost is chosen before the rows are shown, using the string they all carry; the assertion
  // below then confirms that RaceOwn is up and part of the layout being checked.
  replay::chooseRaceGhost(*world->services().prefs, board->worldMode(), board->worldLevel(),
                          {std::string(64, 'a'), rows.front().name});
  board->showTop(rows);
  ASSERT_TRUE(ui.isActive("PopupCanvas/BestsBoard/Frame/Card/WorldView/RaceOwn"));
  check("world board");
  ASSERT_TRUE(ui.press("PopupCanvas/BestsBoard/Frame/Card/Close"));
  ASSERT_TRUE(ui.press("MenuCanvas/MainMenu/Play"));
  run(0.5);
  check("mode screen");
  ASSERT_TRUE(ui.press("MenuCanvas/ModeSelection/Career"));
  run(0.5);
  check("level grid");
  ASSERT_TRUE(ui.press("MenuCanvas/LevelSelection/CareerGrid/Level01/Current"));
  run(2);
  check("showroom");
}

TEST_F(ScreenLayout, TheLevelsScreensFitEveryWindowShape) {
  pilot = std::make_unique<content::PlayDriver>(content::PlayRequest{});
  pilot->begin(world.engine());
  run(5);
  check("level HUD");
  // F1 is tapped once before the overlay check and again after it, each time with 6 frames for the
  // key to take effect.
  world->input().tapKey(kv::Key::F1);
  run(0.1);
  check("controls overlay");
  world->input().tapKey(kv::Key::F1);
  run(0.1);
  ASSERT_TRUE(VehicleSpawner::instance);
  VehicleSpawner::instance->PauseGame();
  run(1.1);  // its box pops in over a second of real time
  check("pause menu");
  // The menu is hidden directly and the time scale set back to 1, because the drive to the finish
  // needs game time to advance.
  VehicleSpawner::instance->PauseMenu->SetActive(false);
  world->time().timeScale = 1;
  // Looks the HUD up afresh on each call and tests every pointer, so it answers false while there
  // is no HUD or no result menu.
  auto resultUp = [] {
    HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
    return hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy();
  };
  // Steps single frames to stop as soon as the result appears, giving up after 7200 frames, or 120
  // seconds of driving.
  for (int i = 0; i < 120 * 60 && !resultUp(); ++i) run(1.0 / 60);
  ASSERT_TRUE(resultUp());
  run(2.5);
  check("result screen");
}

}  // namespace
}  // namespace frontend
