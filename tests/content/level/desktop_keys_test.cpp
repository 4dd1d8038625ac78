// A desktop player's keys in a level: Esc pauses and resumes (never leaves
// the run), the back key asks before it leaves, any key skips the story, F1
// and the pause menu's entry show the controls, and driving by keys hides the
// on-screen controls.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/level/desktop_hud.h"
#include "game/menus/back_keys.h"
#include "tests/content/level/level_run.h"
#include "vehicle/mobile_buttons.h"
#include "vehicle/vehicle_dynamics.h"

using kv::Key;

namespace {

struct DeskRun : level_test::LevelRun {
  DeskRun() {
    enter(GAME_MODES::LEVEL, 1, /*autopilot=*/false);
    until([] { return MConstants::isGameStarted; }, 20);
    frame();
  }
  void tap(Key k) {
    engine().input().tapKey(k);
    frame();
    frame();  // released again before the next tap
  }
  bool paused() const { return spawner()->PauseMenu->activeInHierarchy(); }
  content::level::ControlsOverlay* overlay() const {
    auto all = engine_().findObjectsOfType<content::level::ControlsOverlay>(true);
    return all.empty() ? nullptr : all.front();
  }
  kv::Engine& engine_() const { return const_cast<DeskRun*>(this)->engine(); }
  bool overlayUp() const { return overlay() && overlay()->shown(); }
  int sent(const std::string& name) const {
    auto names = analytics->names();
    return static_cast<int>(std::count(names.begin(), names.end(), name));
  }
};

}  // namespace

TEST(DesktopKeys, EscPausesAndResumesAndTheControlsOverlayClosesFirst) {
  DeskRun run;
  EXPECT_TRUE(run.engine().input().pauseKeyClaimed()) << "the level claims Esc";
  run.tap(Key::Pause);
  EXPECT_TRUE(run.paused());
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, 0.001f);
  run.tap(Key::Pause);
  EXPECT_FALSE(run.paused());
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, 1.0f);
  EXPECT_EQ(run.sent("PauseResume"), 1) << "resumed as by the menu's own control";

  // F1 shows the list; Esc closes it before it would pause.
  run.tap(Key::F1);
  EXPECT_TRUE(run.overlayUp());
  run.tap(Key::Pause);
  EXPECT_FALSE(run.overlayUp());
  EXPECT_FALSE(run.paused());

  // The pause menu's entry shows it over the menu; Esc peels one layer at a time.
  run.tap(Key::Pause);
  ASSERT_TRUE(run.paused());
  auto* entry = run.spawner()->PauseMenu->find("Panel/Box/ControlsButton");
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->GetComponent<kv::Button>()->press());
  run.frame();
  EXPECT_TRUE(run.overlayUp());
  run.tap(Key::Pause);
  EXPECT_FALSE(run.overlayUp());
  EXPECT_TRUE(run.paused());
  run.tap(Key::Pause);
  EXPECT_FALSE(run.paused());
  EXPECT_EQ(run.engine().activeSceneName(), content::kLevelSceneName) << "Esc never leaves the run";

  // Once the attempt is over Esc has nothing to pause.
  MConstants::isGameOver = true;
  run.tap(Key::Pause);
  EXPECT_FALSE(run.paused());
}

TEST(DesktopKeys, TheBackKeyAsksBeforeLeavingTheRun) {
  DeskRun run;
  kv::GameObject* ask = run.engine().findObjectOfType<BackController>()->confirm.getIfAlive();
  ASSERT_NE(ask, nullptr);
  auto press = [&](const char* control) {
    ASSERT_TRUE(ask->find(std::string("Panel/Box/") + control)->GetComponent<kv::Button>()->press());
    run.frame();
  };
  // Each way of staying: the back key again, Esc, NO. The action stops while asked.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    run.tap(Key::Escape);  // Backspace or a controller's B in the window
    ASSERT_TRUE(ask->activeSelf());
    EXPECT_FLOAT_EQ(run.engine().time().timeScale, 0.001f);
    EXPECT_EQ(run.engine().activeSceneName(), content::kLevelSceneName);
    if (way == 0) run.tap(Key::Escape);
    if (way == 1) run.tap(Key::Pause);
    if (way == 2) press("NoButton");
    EXPECT_FALSE(ask->activeSelf());
    EXPECT_FALSE(run.paused()) << "Esc only closed the question";
    EXPECT_FLOAT_EQ(run.engine().time().timeScale, 1.0f);
  }

  // Asked over the pause menu, staying leaves it paused; R held meanwhile restarts nothing.
  run.tap(Key::Pause);
  ASSERT_TRUE(run.paused());
  run.tap(Key::Escape);
  ASSERT_TRUE(ask->activeSelf());
  press("NoButton");
  EXPECT_TRUE(run.paused());
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, 0.001f);
  run.tap(Key::Pause);
  ASSERT_FALSE(run.paused());
  run.tap(Key::Escape);
  run.engine().input().pressKey(Key::R);
  run.seconds(1);
  run.engine().input().releaseKey(Key::R);
  EXPECT_EQ(run.sent("level_start"), 0) << "no quick restart under the question";

  press("YesButton");
  run.frame();
  EXPECT_EQ(run.engine().activeSceneName(), "UIScene");
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, 1.0f);
}

TEST(DesktopKeys, FromTheResultScreenTheBackKeyLeavesWithoutAsking) {
  DeskRun run;
  run.hud()->gameOverMenu->SetActive(true);  // the attempt is over
  run.tap(Key::Escape);
  run.frame();
  EXPECT_EQ(run.engine().activeSceneName(), "UIScene");
  EXPECT_FLOAT_EQ(run.engine().time().timeScale, 1.0f);
  EXPECT_FALSE(run.engine().input().pauseKeyClaimed()) << "outside the level Esc is the back key again";
}

TEST(DesktopKeys, AnyKeyDuringTheStoryStartsTheDriveAndTheCardSaysSo) {
  level_test::LevelRun run;
  run.enter(GAME_MODES::LEVEL, 3, /*autopilot=*/false);  // a story camera of 14 s
  run.seconds(2);
  kv::GameObject* card = run.hud()->gameObject().find("ReadyCaption");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->activeInHierarchy());
  EXPECT_EQ(card->find("PressAnyKey")->GetComponent<kv::Text>()->text, "Press any key");
  auto tap = [&](Key k) {
    run.engine().input().tapKey(k);
    run.frame();
    run.frame();
  };
  // Help on and off, a screenshot, pause and resume: not "any key".
  for (Key k : {Key::F1, Key::F1, Key::F12, Key::Pause, Key::Pause}) tap(k);
  ASSERT_FALSE(run.spawner()->PauseMenu->activeInHierarchy());
  EXPECT_FALSE(MConstants::isGameStarted);
  EXPECT_TRUE(card->activeInHierarchy());
  tap(Key::W);
  EXPECT_FALSE(card->activeInHierarchy());
  EXPECT_TRUE(run.engine().findObjectOfType<content::level::StartCountdown>()->counting()) << "the countdown runs";
  run.seconds(3.2);
  EXPECT_TRUE(MConstants::isGameStarted) << "driving some 10 s before the story would have ended";
}

TEST(DesktopKeys, DrivingByKeysHidesTheOnScreenControlsAndAPressLowOnTheScreenBringsThemBack) {
  DeskRun run;
  auto buttons = run.engine().findObjectsOfType<vehicle::MobileButtons>();
  ASSERT_EQ(buttons.size(), 1u);
  vehicle::MobileButtons& b = *buttons.front();
  ASSERT_TRUE(b.buttonsShown());
  ASSERT_TRUE(b.controls->activeSelf());
  run.engine().input().pressKey(Key::Up);
  run.frame();
  EXPECT_FALSE(b.controls->activeSelf());
  EXPECT_TRUE(b.buttonsShown()) << "the start sequence's own state is untouched";
  run.engine().input().releaseKey(Key::Up);

  // A press high on the screen (the HUD's controls) leaves them hidden.
  run.engine().input().setScreenSize({1280, 720});
  run.engine().input().setTouches({{0, {640, 650}, {0, 0}, kv::TouchPhase::Began}});
  run.frame();
  EXPECT_FALSE(b.controls->activeSelf());
  run.engine().input().setTouches({{0, {200, 120}, {0, 0}, kv::TouchPhase::Began}});
  run.frame();
  EXPECT_TRUE(b.controls->activeSelf());
  run.engine().input().setAxes(0, 0.8f, 0);  // a controller's trigger
  run.frame();
  EXPECT_FALSE(b.controls->activeSelf());
}

TEST(DesktopKeys, TheDriveFollowsThePlayersKeysAndTheControllerButtonsStay) {
  level_test::resetStatics();
  DeskRun run;
  kv::KeyBindings& keys = run.engine().input().bindings();
  ASSERT_FALSE(keys.rebind(kv::Action::Gas, 0, Key::I));
  ASSERT_FALSE(keys.rebind(kv::Action::Gas, 1, Key::O));  // W and Up no longer drive
  ASSERT_FALSE(keys.rebind(kv::Action::Handbrake, 0, Key::H));
  auto* car = run.player()->GetComponent<vehicle::VehicleDynamics>();
  struct Case {
    Key key;
    float throttle, handbrake;
  } cases[] = {{Key::W, 0, 0}, {Key::Up, 0, 0}, {Key::I, 1, 0}, {Key::H, 0, 1}, {Key::Space, 0, 0}, {Key::PadA, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::keyName(c.key));
    run.engine().input().pressKey(c.key);
    run.seconds(0.1);
    EXPECT_EQ(car->input.throttle, c.throttle);
    EXPECT_EQ(car->input.handbrake, c.handbrake);
    run.engine().input().releaseKey(c.key);
    run.seconds(0.1);
  }
  keys = kv::KeyBindings();
}

TEST(DesktopKeys, HoldingTheResetKeyFillsABarBeforeTheQuickRestartAndTheControlsNameIt) {
  DeskRun run;
  kv::GameObject* hold = run.hud()->gameObject().find("ResetPrompt/RestartHold");
  ASSERT_NE(hold, nullptr);
  kv::Image* fill = hold->find("Fill/Fill")->GetComponent<kv::Image>();
  run.engine().input().tapKey(Key::R);  // a tap (the reset prompt's) shows nothing
  run.frame();
  run.frame();
  EXPECT_FALSE(hold->activeSelf());
  run.engine().input().pressKey(Key::R);
  run.seconds(0.25);
  EXPECT_TRUE(hold->activeSelf()) << "the fill shows while the key is held";
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.1f);
  EXPECT_EQ(run.sent("level_start"), 0);
  run.engine().input().releaseKey(Key::R);
  run.frame();
  run.frame();
  EXPECT_FALSE(hold->activeSelf()) << "let go early: no restart, the fill goes";
  EXPECT_EQ(run.sent("level_start"), 0);

  // The controls list names the hold and the ghost's key.
  kv::GameObject* box = run.overlay()->gameObject().find("Shade/Box");
  std::vector<std::pair<std::string, std::string>> rows;
  for (int i = 1; box->find("Keyboard" + std::to_string(i) + "Press"); ++i)
    rows.emplace_back(box->find("Keyboard" + std::to_string(i) + "Press")->GetComponent<kv::Text>()->text,
                      box->find("Keyboard" + std::to_string(i) + "Does")->GetComponent<kv::Text>()->text);
  using Row = std::pair<std::string, std::string>;
  for (const Row& want : {Row{"R (hold)", "Quick restart"}, Row{"R", "Reset after a fall"}, Row{"G", "Ghost on, off"},
                          Row{"Up / W", "Gas"}})
    EXPECT_NE(std::find(rows.begin(), rows.end(), want), rows.end()) << want.first << " " << want.second;
}
