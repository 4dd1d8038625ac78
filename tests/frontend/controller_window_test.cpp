// A game controller played for real without one at hand: SDL's virtual
// joystick stands in for a pad (stick, triggers and buttons as a pad's), the
// window reads it as it reads any controller, and the test's hand drives
// level 1 with it: steering with the stick, gas and brake on the triggers,
// Start to pause and resume, Y at the reset prompt, B to go back. A second
// pad plugged in mid-level, and the first pulled out, leave the game running
// on the one still there.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "adsdk/mobile_ads.h"
#include "content/drivers/play_driver.h"
#include "content/game_scenes.h"
#include "content/level/level_scene.h"
#include "content/level/scene_parts.h"
#include "frontend/window.h"
#include "game/play/hud_menu_manager.h"
#include "game/play/levels_manager.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"
#include "vehicle/vehicle_controller.h"

namespace frontend {
namespace {

// A pad made of SDL's virtual joystick, laid out as a game controller.
class VirtualPad {
 public:
  explicit VirtualPad(const char* name) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    // Triggers rest at the bottom of their range.
    trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
  }
  ~VirtualPad() { unplug(); }
  bool plugged() const { return joystick_ != nullptr; }
  void unplug() {
    if (!joystick_) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // The left stick across, -1 (left) … 1 (right).
  void stick(float x) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_LEFTX,
                               static_cast<Sint16>(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767)));
  }
  // A trigger pulled 0 … 1.
  void trigger(SDL_GameControllerAxis axis, float pull) {
    SDL_JoystickSetVirtualAxis(joystick_, axis,
                               static_cast<Sint16>(std::lround(-32768 + std::clamp(pull, 0.0f, 1.0f) * 65535)));
  }
  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0); }

 private:
  SDL_Joystick* joystick_ = nullptr;
};

class ControllerWindow : public ::testing::Test {
 protected:
  void open() {
    // Xvfb gives the window no focus; SDL would hold a pad's events back.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    adsdk::SdkConfig noFill;
    noFill.fill = 0;
    adsdk::MobileAds::Of(world.engine()).configure(noFill);
    content::registerGameScenes(world.engine());
    WindowOptions o;
    o.width = 640;
    o.height = 360;
    o.sound = false;
    o.vsync = false;
    o.maxFrameRate = 0;
    o.assetDirs = {KORVATH_CONTENT_DIR};
    window = std::make_unique<Window>(world.engine(), o);
  }
  // One frame as the game runs it: the window's events (the pad's among
  // them), then the engine; drawn only when asked.
  void step(bool draw = false) {
    window->pollEvents();
    world.engine().frame(kv::test::TestWorld::kFrame);
    if (draw) window->draw();
  }
  bool stepUntil(const std::function<bool()>& done, double seconds, VirtualPad* hand = nullptr) {
    for (long i = 0; i < std::lround(seconds * 60); ++i) {
      if (done()) return true;
      if (hand) steer(*hand);
      step();
    }
    return done();
  }
  void tap(VirtualPad& pad, SDL_GameControllerButton b) {
    pad.button(b, true);
    step();
    step();
    pad.button(b, false);
    step();
  }

  kv::GameObject* car() const {
    VehicleSpawner* s = VehicleSpawner::instance.getIfAlive();
    return s ? s->player.getIfAlive() : nullptr;
  }
  const content::level::CourseRoute* route() const {
    LevelsManager* lm = LevelsManager::instance.getIfAlive();
    return lm ? lm->currentModeLevel().gameObject().GetComponent<content::level::CourseRoute>() : nullptr;
  }
  bool resetPromptUp() const {
    VehicleSpawner* s = VehicleSpawner::instance.getIfAlive();
    return s && s->reviveText && !s->reviveText->text.empty();
  }
  bool resultUp() const {
    HudMenuManager* hud = HudMenuManager::instance.getIfAlive();
    return hud && hud->gameOverMenu && hud->gameOverMenu->activeInHierarchy();
  }
  bool paused() const {
    VehicleSpawner* s = VehicleSpawner::instance.getIfAlive();
    return s && s->PauseMenu && s->PauseMenu->activeInHierarchy();
  }

  // The hand on the pad: the stick towards the course's next route point,
  // the right trigger down unless the point wants it slower, the left one to
  // slow down, Y when the reset prompt asks for it.
  void steer(VirtualPad& pad) {
    kv::GameObject* c = car();
    const content::level::CourseRoute* r = route();
    if (!c || !r || r->points.empty()) return;
    const kv::Vec3 at = c->transform().position();
    if (resetPromptUp()) {
      tap(pad, SDL_CONTROLLER_BUTTON_Y);
      // Back on the course: make for the point after the nearest one.
      std::size_t nearest = 0;
      for (std::size_t i = 0; i < r->points.size(); ++i)
        if (distance(r->points[i].pos, at) < distance(r->points[nearest].pos, at)) nearest = i;
      next_ = std::min(nearest + 1, r->points.size() - 1);
      ++resets_;
      return;
    }
    const kv::Vec3 forward = c->transform().forward(), right = c->transform().right();
    kv::Vec3 to = r->points[next_].pos - at;
    to.y = 0;
    if (next_ + 1 < r->points.size() && (to.length() < 6 || (dot(to, forward) < 0 && to.length() < 15))) ++next_;
    to = r->points[next_].pos - at;
    to.y = 0;
    const float angle = std::atan2(dot(to, right), dot(to, forward)) * kv::kRad2Deg;
    pad.stick(angle / 25);
    const float want = r->points[next_].speed > 0 ? r->points[next_].speed : 20;
    const float speed = c->GetComponent<vehicle::VehicleController>()->speed();
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, speed > want + 2 ? 0.0f : 1.0f);
    pad.trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, speed > want + 5 ? 0.5f : 0.0f);
  }

  kv::test::TestWorld world;
  std::unique_ptr<Window> window;
  std::size_t next_ = 0;
  int resets_ = 0;
};

TEST_F(ControllerWindow, APadDrivesLevelOnePausesGoesBackAndMayBeSwappedMidLevel) {
  KV_NEEDS_DISPLAY();
  open();
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "SDL has no game controller support here";
  VirtualPad first("First pad");
  ASSERT_TRUE(first.plugged()) << SDL_GetError();
  world->loadSceneNow("Boot");
  content::PlayRequest request;  // career level 1, the profile's car; driven by the pad alone
  content::PlayDriver entry(request);
  entry.begin(world.engine());
  ASSERT_EQ(world->activeSceneName(), content::kLevelSceneName);
  ASSERT_TRUE(stepUntil([] { return MConstants::isGameStarted; }, 10)) << "the countdown never ended";
  ASSERT_NE(car(), nullptr);

  {
    SCOPED_TRACE("the stick and triggers drive");
    const kv::Vec3 start = car()->transform().position();
    stepUntil([&] { return distance(car()->transform().position(), start) > 60; }, 10, &first);
    EXPECT_GT(distance(car()->transform().position(), start), 60) << "the car hardly moved";
    EXPECT_GT(next_, 1u) << "it never made for the second route point";
  }
  {
    SCOPED_TRACE("Start pauses and resumes");
    tap(first, SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(paused());
    const kv::Vec3 held = car()->transform().position();
    for (int i = 0; i < 60; ++i) step();
    EXPECT_LT(distance(car()->transform().position(), held), 0.1f) << "the car moved while paused";
    tap(first, SDL_CONTROLLER_BUTTON_START);
    EXPECT_FALSE(paused());
  }
  {
    SCOPED_TRACE("a second pad plugged in mid-level, then the first pulled out");
    VirtualPad second("Second pad");
    ASSERT_TRUE(second.plugged());
    const double before = world->time().time;
    stepUntil([] { return false; }, 1, &first);
    EXPECT_GT(world->time().time, before + 0.9) << "the game stopped running";
    first.unplug();
    const kv::Vec3 at = car()->transform().position();
    for (int i = 0; i < 3; ++i) step();  // hands off both: the pulled pad's throttle is let go
    EXPECT_LT(world.engine().input().axisThrottle(), 0.01f);
    ASSERT_TRUE(stepUntil([&] { return resultUp(); }, 90, &second))
        << "the second pad did not take the car to the finish";
    EXPECT_TRUE(MConstants::isPlayerWin);
    EXPECT_GT(distance(car()->transform().position(), at), 60);
    for (const kv::LogRecord& r : world.logs().records())
      EXPECT_LT(static_cast<int>(r.level), static_cast<int>(kv::LogLevel::Error)) << r.message;
    tap(second, SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(stepUntil([&] { return world->activeSceneName() == "UIScene"; }, 5))
        << "B did not go back to the menus";
  }
}

}  // namespace
}  // namespace frontend
