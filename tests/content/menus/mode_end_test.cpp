// The end of a mode, through the real menu and level scenes: winning the last
// level, then the grid, quick play and free drive all start a level that
// exists, with every counter within the mode's levels.
#include <gtest/gtest.h>

#include "content/level/level_scene.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/vehicle_spawner.h"
#include "tests/content/menus/menu_world.h"

namespace {

// The boot and menu scenes with the real level scene beside them.
class GameWorld {
 public:
  kv::test::TestWorld w;
  kv::test::UiDriver ui{w.engine()};
  content::MenuSettings settings = content::loadMenuSettings();

  GameWorld() {
    menutest::resetMenuStatics();
    w->registerScene("Boot", content::buildBootScene);
    w->registerScene("UIScene", [this](kv::Engine& e) { content::buildUIScene(e, settings); });
    w->registerScene(content::kLevelSceneName, content::buildMegaRampCity);
    w->loadSceneNow("Boot");
  }
  PlayerDataSerializeable& profile() { return PlayerDataController::Instance->playerData; }
  void press(const std::string& path) {
    ui.press(path);
    w.frames(2);
  }
  bool inLevel() { return w.until([&] { return w->activeSceneName() == content::kLevelSceneName; }, 2); }
  // The level scene is up with a course switched on and a car spawned.
  void expectPlayable(const std::string& what) {
    w.seconds(0.2);
    EXPECT_EQ(w->activeSceneName(), content::kLevelSceneName) << what;
    ASSERT_TRUE(LevelsManager::instance) << what;
    ASSERT_TRUE(VehicleSpawner::instance) << what;
    EXPECT_TRUE(VehicleSpawner::instance->player) << what << ": a car was spawned";
    for (const auto& r : w.logs().records())
      EXPECT_EQ(r.message.find("Exception"), std::string::npos) << what << ": " << r.message;
  }
  void backToMenus() {
    w->loadScene("UIScene");
    w.frames(2);
  }
};

}  // namespace

TEST(ModeEnd, WinningTheLastLevelLeavesEveryRouteOnALevelThatExists) {
  struct Case {
    const char* mode;
    GAME_MODES gameMode;
    int last;
  } cases[] = {{"Career", GAME_MODES::LEVEL, 15}, {"MegaRamp", GAME_MODES::MEGA, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    GameWorld g;
    const bool mega = c.gameMode == GAME_MODES::MEGA;
    auto& p = g.profile();
    (mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel) = c.last;
    (mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel) = c.last;
    p.LastUnlockedLevel = std::max(p.LastUnlockedLevel, 5);  // the mega-ramp mode is open
    g.w->loadSceneNow("UIScene");
    g.press("MenuCanvas/MainMenu/Play");
    g.press(std::string("MenuCanvas/ModeSelection/") + c.mode);
    ASSERT_EQ(MConstants::CurrentLevelNumber, c.last);
    const std::string grid = std::string("MenuCanvas/LevelSelection/") + (mega ? "MegaGrid/" : "CareerGrid/");
    // The mega-ramp grid marks the career selection as current: either face plays the level.
    const std::string cell = grid + "Level" + std::to_string(c.last);
    g.press(cell + (g.ui.isActive(cell + "/Current") ? "/Current" : "/Button"));
    g.press("MenuCanvas/VehicleMenu/Play");
    ASSERT_TRUE(g.inLevel());
    ASSERT_TRUE(g.w.until([] { return MConstants::isGameStarted; }, 20));
    HudMenuManager::instance->GameComplete();
    ASSERT_TRUE(g.w.until([] { return HudMenuManager::instance->gameOverMenu->activeInHierarchy(); }, 5));
    EXPECT_EQ(mega ? p.LastUnlockedRaceModeLevel : p.LastUnlockedLevel, c.last);
    EXPECT_EQ(mega ? p.currentSelectRaceModeLevel : p.currentSelectLevel, c.last);

    // The next-level control (once the result screen's ad has gone): back on
    // the grid, the last level still selected.
    ASSERT_TRUE(g.w.until(
        [&] { return content::ui::pressControlBoundTo(g.w.engine(), "NextLevel") == content::ui::PressOutcome::Pressed; },
        15));
    g.w.frames(2);
    ASSERT_EQ(g.ui.screen(), MenuNames::ENVIORNMENT_SELECTION);
    EXPECT_EQ(MConstants::CurrentLevelNumber, c.last);
    EXPECT_TRUE(g.ui.isActive(cell + (mega ? "/Button" : "/Current"))) << "open";
    // Quick play from the same screen.
    g.press("MenuCanvas/LevelSelection/Env1");
    ASSERT_TRUE(g.inLevel());
    g.expectPlayable("quick play");
    // Free drive reads the career list with the number the grid left.
    g.backToMenus();
    g.press("MenuCanvas/MainMenu/Play");
    g.press("MenuCanvas/ModeSelection/FreeDrive");
    g.press("MenuCanvas/VehicleMenu/Play");
    ASSERT_TRUE(g.inLevel());
    g.expectPlayable("free drive");
  }
}

// A profile saved with counters past the last level (as the game once did)
// is brought back within the levels when the grid opens.
TEST(ModeEnd, TheGridMendsCountersPastTheLastLevel) {
  GameWorld g;
  auto& p = g.profile();
  p.LastUnlockedLevel = 16;
  p.currentSelectLevel = 17;
  p.LastUnlockedRaceModeLevel = 11;
  p.currentSelectRaceModeLevel = 11;
  g.w->loadSceneNow("UIScene");
  g.press("MenuCanvas/MainMenu/Play");
  g.press("MenuCanvas/ModeSelection/Career");
  EXPECT_EQ(MConstants::CurrentLevelNumber, 15);
  EXPECT_EQ(p.LastUnlockedLevel, 15);
  EXPECT_EQ(p.currentSelectLevel, 15);
  EXPECT_EQ(p.LastUnlockedRaceModeLevel, 10);
  EXPECT_EQ(p.currentSelectRaceModeLevel, 10);
  EXPECT_TRUE(g.ui.isActive("MenuCanvas/LevelSelection/CareerGrid/Level15/Current"));
  g.press("MenuCanvas/LevelSelection/Env1");
  ASSERT_TRUE(g.inLevel());
  g.expectPlayable("quick play");
}
