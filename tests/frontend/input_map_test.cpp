// Real input to the engine's: keys, the mouse as a touch, controller axes.
#include <gtest/gtest.h>

#include "frontend/input_map.h"

namespace frontend {
namespace {

// Calls with the key alone, leaving the later arguments at their defaults, so this covers the
// plain mapping with no pause claim and no text entry.
TEST(KeyMap, SdlKeysToEngineKeys) {
  struct Case {
    SDL_Keycode sdl;
    kv::Key key;
  };
  // Ranges are probed at their ends: A and Z, 0 and 9, F1 and F12. F13, one past the last function
  // key, has to give Unknown rather than run on into some neighbouring key.
  const Case cases[] = {{SDLK_ESCAPE, kv::Key::Escape}, {SDLK_AC_BACK, kv::Key::Escape}, {SDLK_a, kv::Key::A},
                        {SDLK_z, kv::Key::Z},           {SDLK_0, kv::Key::Num0},        {SDLK_9, kv::Key::Num9},
                        {SDLK_F1, kv::Key::F1},         {SDLK_F12, kv::Key::F12},       {SDLK_UP, kv::Key::Up},
                        {SDLK_RIGHT, kv::Key::Right},   {SDLK_SPACE, kv::Key::Space},   {SDLK_RETURN, kv::Key::Return},
                        {SDLK_KP_ENTER, kv::Key::Return}, {SDLK_LSHIFT, kv::Key::LeftShift}, {SDLK_F13, kv::Key::Unknown},
                        {SDLK_CAPSLOCK, kv::Key::Unknown}};
  for (const Case& c : cases) EXPECT_EQ(keyFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

// In a level (the pause key claimed) Esc pauses; the back key stays on
// Backspace and the controller's B and Back, everywhere.
TEST(KeyMap, EscPausesWhereClaimedAndTheBackKeyStaysOnBackspaceAndTheController) {
  struct Case {
    SDL_Keycode sdl;
    kv::Key free, claimed;
  } const keys[] = {{SDLK_ESCAPE, kv::Key::Escape, kv::Key::Pause},
                    {SDLK_BACKSPACE, kv::Key::Escape, kv::Key::Escape},
                    {SDLK_AC_BACK, kv::Key::Escape, kv::Key::Escape},
                    {SDLK_F1, kv::Key::F1, kv::Key::F1}};
  // Each key is tried both ways because the claim may change Esc alone; a row whose two results
  // match proves the flag leaves that key untouched.
  for (const Case& c : keys) {
    EXPECT_EQ(keyFromSdl(c.sdl, false), c.free) << SDL_GetKeyName(c.sdl);
    EXPECT_EQ(keyFromSdl(c.sdl, true), c.claimed) << SDL_GetKeyName(c.sdl);
  }
  // A text entry takes Backspace for itself; Esc and the back button stay.
  EXPECT_EQ(keyFromSdl(SDLK_BACKSPACE, false, true), kv::Key::Backspace);
  EXPECT_EQ(keyFromSdl(SDLK_ESCAPE, false, true), kv::Key::Escape);
  EXPECT_EQ(keyFromSdl(SDLK_AC_BACK, false, true), kv::Key::Escape);
  // Start is the one button here that depends on the claim: Unknown without it, Pause with it.
  struct Button {
    int button;
    kv::Key free, claimed;
  } const buttons[] = {{SDL_CONTROLLER_BUTTON_B, kv::Key::Escape, kv::Key::Escape},
                       {SDL_CONTROLLER_BUTTON_BACK, kv::Key::Escape, kv::Key::Escape},
                       {SDL_CONTROLLER_BUTTON_START, kv::Key::Unknown, kv::Key::Pause},
                       {SDL_CONTROLLER_BUTTON_A, kv::Key::PadA, kv::Key::PadA},
                       {SDL_CONTROLLER_BUTTON_X, kv::Key::PadX, kv::Key::PadX},
                       {SDL_CONTROLLER_BUTTON_Y, kv::Key::PadY, kv::Key::PadY}};
  for (const Button& b : buttons) {
    EXPECT_EQ(keyFromControllerButton(b.button, false), b.free) << b.button;
    EXPECT_EQ(keyFromControllerButton(b.button, true), b.claimed) << b.button;
  }
}

// Each call to frame() reports what happened since the previous call and uses it up, so the order
// of calls here is the test.
TEST(TouchTrackerTest, HeldButtonIsATouchWithItsFrameMovement) {
  TouchTracker t;
  EXPECT_TRUE(t.frame().empty());
  t.press({100, 200});
  auto f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Began);
  EXPECT_EQ(f[0].position, (kv::Vec2{100, 200}));
  // Two moves within one frame add up: from (100, 200) the steps (10, -5) and (20, -5) give (30,
  // -10).
  t.move({110, 195});
  t.move({130, 190});
  f = t.frame();
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Moved);
  EXPECT_EQ(f[0].deltaPosition, (kv::Vec2{30, -10})) << "all the movement since the last frame";
  f = t.frame();
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Stationary);
  EXPECT_EQ(f[0].deltaPosition, (kv::Vec2{0, 0}));
  // The release comes at the last known position. Ended is reported for a single frame, after
  // which the list is empty.
  t.release({130, 190});
  f = t.frame();
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Ended);
  EXPECT_TRUE(t.frame().empty());
}

// Press and release both arrive before any frame is read. Reporting only the final state would
// lose the click, so the two phases are spread over two frames.
TEST(TouchTrackerTest, ClickBetweenTwoFramesIsSeenAsBeganThenEnded) {
  TouchTracker t;
  t.press({5, 5});
  t.release({5, 5});
  auto f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Began);
  f = t.frame();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].phase, kv::TouchPhase::Ended);
  EXPECT_TRUE(t.frame().empty());
  t.move({50, 50});
  EXPECT_TRUE(t.frame().empty()) << "moving without the button is no touch";
}

TEST(ControllerAxes, DeadZoneResponseCurveAndTriggers) {
  // 3000 of 32767 is about 0.09 of full travel.
  EXPECT_EQ(axesFromController(3000, 0, 0).steer, 0) << "inside the dead zone";
  EXPECT_FLOAT_EQ(axesFromController(32767, 0, 0).steer, 1);
  // The signed 16-bit range is lopsided: -32768 / 32767 falls slightly beyond -1, so full left
  // must still come out as -1.
  EXPECT_FLOAT_EQ(axesFromController(-32768, 0, 0).steer, -1);
  // Gentle near centre: half the stick steers well under half, but it rises
  // without a step from the dead zone's edge and never goes back.
  const float half = axesFromController(16384, 0, 0).steer;
  EXPECT_GT(half, 0.1f);
  EXPECT_LT(half, 0.3f);
  EXPECT_LT(stickResponse(0.16f), 0.01f);
  float last = 0;
  // EXPECT_GE allows the flat stretch inside the dead zone, and the mirrored call checks that left
  // and right respond alike.
  for (float x = 0; x <= 1.0f; x += 0.01f) {
    const float y = stickResponse(x);
    EXPECT_GE(y, last) << x;
    EXPECT_FLOAT_EQ(stickResponse(-x), -y);
    last = y;
  }
  // The arguments are steer, throttle and brake. Half a trigger is 0.5 raw but gives about 0.47,
  // while 1000, about 0.03 raw, gives nothing.
  const DriveAxes a = axesFromController(0, 32767, 16384);
  EXPECT_FLOAT_EQ(a.throttle, 1);
  EXPECT_NEAR(a.brake, 0.47f, 0.01f);
  EXPECT_EQ(axesFromController(0, 1000, 0).throttle, 0) << "a resting trigger";
}

}  // namespace
}  // namespace frontend
