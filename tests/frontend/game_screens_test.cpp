// The game's own screens in a real 4:3 window (under Xvfb), walked as a player
// does: main menu, mode screen, level grid, showroom, a level's HUD and the
// result screen once its stars have filled; three more levels and a jump.
// Every label on screen must show
// glyphs of its colour, in the first frame a screen is drawn and once it has
// settled. With KORVATH_SCREENS_DIR set, the settled frames are kept there as
// PNG files to look at.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/drivers/play_driver.h"
#include "adsdk/mobile_ads.h"
#include "content/game_scenes.h"
#include "content/level/level_scene.h"
#include "frontend/window.h"
#include "game/menus/main_menu_manager.h"
#include "game/play/hud_menu_manager.h"
#include "vehicle/vehicle_controller.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"
#include "tests/support/ui_driver.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

// Pixels of the label's own colour inside its rectangle.
int glyphPixels(const RgbaImage& img, const Rect& r, kv::Color c) {
  const int cr = static_cast<int>(std::lround(c.r * 255)), cg = static_cast<int>(std::lround(c.g * 255)),
            cb = static_cast<int>(std::lround(c.b * 255));
  int n = 0;
  const int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(img.width, static_cast<int>(r.xMax()));
  const int y0 = std::max(0, static_cast<int>(r.y)), y1 = std::min(img.height, static_cast<int>(r.yMax()));
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const unsigned char* p = &img.pixels[(static_cast<std::size_t>(img.height - 1 - y) * img.width + x) * 4];
      if (std::abs(p[0] - cr) <= 24 && std::abs(p[1] - cg) <= 24 && std::abs(p[2] - cb) <= 24) ++n;
    }
  return n;
}

class GameScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = std::getenv("KORVATH_SCREENS_DIR");
    if (dir && *dir) {
      keepDir_ = dir;
      fs::create_directories(keepDir_);
    }
  }

  void open() {
    // No ad fills: each screen is looked at without an ad over it.
    adsdk::SdkConfig noFill;
    noFill.fill = 0;
    adsdk::MobileAds::Of(world.engine()).configure(noFill);
    content::registerGameScenes(world.engine());
    WindowOptions o;
    o.width = 1024;  // 4:3: the narrowest shape the layout serves
    o.height = 768;
    o.sound = false;
    o.vsync = false;
    o.maxFrameRate = 0;
    o.assetDirs = {KORVATH_CONTENT_DIR};
    window = std::make_unique<Window>(world.engine(), o);
  }

  // Engine frames without drawing (the level's driving needs many).
  void run(double seconds) {
    const long n = std::lround(seconds * 60);
    for (long i = 0; i < n; ++i) step();
  }
  void step() {
    window->pollEvents();
    world.engine().frame(kv::test::TestWorld::kFrame);
    if (pilot) pilot->frame(world.engine());
  }
  // One drawn frame, read back before it is presented.
  RgbaImage drawn() {
    step();
    window->render();
    RgbaImage img = window->readPixels();
    window->present();
    return img;
  }

  // The screen as it is first drawn and after `settle` seconds: every label
  // shows its glyphs in both; the settled frame is kept when asked.
  void look(const std::string& name, double settle = 1) {
    SCOPED_TRACE(name);
    expectLabelsDrawn(drawn(), "first frame");
    run(settle);
    const RgbaImage img = drawn();
    expectLabelsDrawn(img, "settled");
    if (!keepDir_.empty()) {
      std::string error;
      EXPECT_TRUE(writePng((fs::path(keepDir_) / (name + ".png")).string(), img, error)) << error;
    }
  }

  // A panel drawn after the label (a lock's shade, a dialog's dimmed
  // backdrop) lies over its centre.
  bool covered(std::size_t canvasIndex, std::size_t nodeIndex) const {
    const auto& layouts = window->layouts();
    const kv::Vec2 c = layouts[canvasIndex].nodes[nodeIndex].rect.center();
    for (std::size_t ci = canvasIndex; ci < layouts.size(); ++ci)
      for (std::size_t ni = ci == canvasIndex ? nodeIndex + 1 : 0; ni < layouts[ci].nodes.size(); ++ni) {
        const UiNode& n = layouts[ci].nodes[ni];
        if (n.image && n.image->color.a >= 0.5f && c.x >= n.rect.x && c.x <= n.rect.xMax() && c.y >= n.rect.y &&
            c.y <= n.rect.yMax())
          return true;
      }
    return false;
  }

  void expectLabelsDrawn(const RgbaImage& img, const char* when) {
    int checked = 0;
    const auto& layouts = window->layouts();
    for (std::size_t ci = 0; ci < layouts.size(); ++ci)
      for (std::size_t ni = 0; ni < layouts[ci].nodes.size(); ++ni) {
        const CanvasLayout& canvas = layouts[ci];
        const UiNode& node = canvas.nodes[ni];
        const kv::Text* t = node.text;
        if (!t || blank(t->text) || t->color.a < 0.9f) continue;
        const Rect& r = node.rect;
        if (r.w < 4 || r.h < 4 || r.xMax() <= 0 || r.yMax() <= 0 || r.x >= img.width || r.y >= img.height) continue;
        if (covered(ci, ni)) continue;
        ++checked;
        const float px = t->fontSize * canvas.scale;
        const int minimum = std::max(6, static_cast<int>(px * px * 0.04f));
        EXPECT_GE(glyphPixels(img, r, t->color), minimum)
            << when << ": label " << node.object->name << " '" << t->text << "' at " << r.x << "," << r.y;
      }
    EXPECT_GT(checked, 0) << when << ": no label on screen";
  }

  kv::test::TestWorld world;
  kv::test::UiDriver ui{world.engine()};
  std::unique_ptr<Window> window;
  std::unique_ptr<content::PlayDriver> pilot;

 private:
  std::string keepDir_;
};

TEST_F(GameScreens, EveryLabelIsDrawnFromTheMenusToTheResultScreen) {
  KV_NEEDS_DISPLAY();
  open();
  world->loadSceneNow("Boot");
  world->loadSceneNow("UIScene");
  ASSERT_EQ(ui.screen(), MenuNames::MAIN_MENU);
  look("main-menu");

  ASSERT_TRUE(ui.press("MenuCanvas/MainMenu/Play"));
  ASSERT_EQ(ui.screen(), MenuNames::MODE_SELCT_MENU);
  look("mode-screen");

  ASSERT_TRUE(ui.press("MenuCanvas/ModeSelection/Career"));
  ASSERT_EQ(ui.screen(), MenuNames::ENVIORNMENT_SELECTION);
  look("level-grid");

  ASSERT_TRUE(ui.press("MenuCanvas/LevelSelection/CareerGrid/Level01/Current"));
  step();
  ASSERT_EQ(ui.screen(), MenuNames::VEHICLE_MENU);
  look("showroom", 2);

  ASSERT_TRUE(ui.press("MenuCanvas/VehicleMenu/Play"));
  ASSERT_TRUE(world.until([&] { return world->activeSceneName() == content::kLevelSceneName; }, 5));
  pilot = std::make_unique<content::PlayDriver>(content::PlayRequest{});
  look("level-hud", 4);

  auto resultUp = [&] {
    HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
    return hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy();
  };
  for (int i = 0; i < 120 * 60 && !resultUp(); ++i) step();
  ASSERT_TRUE(resultUp()) << "the autopilot did not finish level 1";
  look("result-screen", 2.2);  // the stars fill in over two seconds
}

// Three levels as a player sees them a few seconds in (a long one, the lap
// race, the finale), and the first level's car in the air over its ramp.
TEST_F(GameScreens, LevelsAndAJumpAreDrawn) {
  KV_NEEDS_DISPLAY();
  open();
  world->loadSceneNow("Boot");
  for (int level : {7, 10, 15}) {
    SCOPED_TRACE(level);
    content::PlayRequest request;
    request.level = level;
    request.unlock = true;
    pilot = std::make_unique<content::PlayDriver>(request);
    pilot->begin(world.engine());
    ASSERT_TRUE(world.until([&] { return world->activeSceneName() == content::kLevelSceneName; }, 5));
    look("level-" + std::to_string(level), 5);
  }

  content::PlayRequest first;
  pilot = std::make_unique<content::PlayDriver>(first);
  pilot->begin(world.engine());
  ASSERT_TRUE(world.until([&] { return world->activeSceneName() == content::kLevelSceneName; }, 5));
  // In the air: every wheel off the ground for a few frames running.
  int airborne = 0;
  for (int i = 0; i < 40 * 60 && airborne < 8; ++i) {
    step();
    auto* player = world->findObjectOfType<vehicle::VehicleController>();
    airborne = player && player->groundedWheels() == 0 && player->speed() > 10 ? airborne + 1 : 0;
  }
  ASSERT_GE(airborne, 8) << "the autopilot never left the ground over level 1's ramp";
  look("jump", 0);
}

}  // namespace
}  // namespace frontend
