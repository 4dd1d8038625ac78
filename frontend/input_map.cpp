/*
 * Turns SDL keys, controller buttons and raw axis values into the engine's keys, touches and
 * driving axes. The key and axis functions keep no state. TouchTracker does: press, move and
 * release only record what happened between frames, and frame() turns that into at most one touch,
 * moving its phase on by one step per call.
 */
#include "frontend/input_map.h"

#include <algorithm>
#include <cmath>

namespace frontend {

kv::Key keyFromSdl(SDL_Keycode key, bool pauseKeyClaimed, bool textEntry) {
  using kv::Key;
  // The three ranges are mapped by offset ('c' is Key::A + 2), so the engine's letters, digits and
  // function keys must each stay consecutive and in order.
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_ESCAPE: return pauseKeyClaimed ? Key::Pause : Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // the back key of touch devices
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return textEntry ? Key::Backspace : Key::Escape;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    default: return Key::Unknown;
  }
}

kv::Key keyFromControllerButton(int button, bool pauseKeyClaimed) {
  using kv::Key;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK: return Key::Escape;
    // Unlike Esc, an unclaimed Start does not fall back to Escape.
    case SDL_CONTROLLER_BUTTON_START: return pauseKeyClaimed ? Key::Pause : Key::Unknown;
    case SDL_CONTROLLER_BUTTON_A: return Key::PadA;
    case SDL_CONTROLLER_BUTTON_X: return Key::PadX;
    case SDL_CONTROLLER_BUTTON_Y: return Key::PadY;
    default: return Key::Unknown;
  }
}

void TouchTracker::press(kv::Vec2 p) {
  down_ = true;
  // While the earlier touch has not yet been reported as Ended, a new press continues it instead
  // of beginning another.
  if (!active_) began_ = true;
  released_ = false;  // down again before the release was reported: the touch goes on
  position_ = p;
}

void TouchTracker::move(kv::Vec2 p) {
  if (down_) position_ = p;
}

void TouchTracker::release(kv::Vec2 p) {
  // Without this, a second release would shift the point where the touch ended.
  if (!down_) return;
  down_ = false;
  position_ = p;
  released_ = true;
}

std::vector<kv::Touch> TouchTracker::frame() {
  std::vector<kv::Touch> out;
  if (began_) {
    // A new touch: Began now; a release already seen ends it next frame.
    began_ = false;
    active_ = true;
    // Pressed at x 10 and released at x 14 before this call, the touch begins at 14, then ends
    // next frame with a delta of 0.
    reported_ = position_;
    out.push_back({0, position_, {0, 0}, kv::TouchPhase::Began});
    return out;
  }
  if (!active_) return out;
  // Measured from the last reported position, so several moves within one frame add up.
  const kv::Vec2 delta = position_ - reported_;
  reported_ = position_;
  if (released_) {
    released_ = false;
    active_ = false;
    out.push_back({0, position_, delta, kv::TouchPhase::Ended});
    return out;
  }
  const bool moved = delta.x != 0 || delta.y != 0;
  out.push_back({0, position_, delta, moved ? kv::TouchPhase::Moved : kv::TouchPhase::Stationary});
  return out;
}

float stickResponse(float x) {
  constexpr float kDeadZone = 0.15f;
  constexpr float kLinearShare = 0.35f;  // the rest grows with the cube: fine control near centre
  const float a = std::fabs(std::clamp(x, -1.0f, 1.0f));
  if (a <= kDeadZone) return 0;
  // Rescaled so that n runs from 0 at the dead zone's edge to 1 at the stop, without a jump.
  const float n = (a - kDeadZone) / (1 - kDeadZone);
  // For x = -0.575, n is 0.5 and the result about -0.256. The two shares add up to 1, so full
  // deflection gives exactly full lock.
  return std::copysign(kLinearShare * n + (1 - kLinearShare) * n * n * n, x);
}

DriveAxes axesFromController(Sint16 leftX, Sint16 rightTrigger, Sint16 leftTrigger) {
  constexpr float kTriggerDeadZone = 0.05f;
  auto trigger = [](Sint16 v) {
    const float t = std::clamp(static_cast<float>(v) / 32767.0f, 0.0f, 1.0f);
    // Rescaled like the stick but linear: 0.525 gives 0.5.
    return t <= kTriggerDeadZone ? 0.0f : (t - kTriggerDeadZone) / (1 - kTriggerDeadZone);
  };
  DriveAxes a;
  // -32768 lands just beyond -1 here; the clamp in stickResponse takes care of it.
  a.steer = stickResponse(static_cast<float>(leftX) / 32767.0f);
  a.throttle = trigger(rightTrigger);
  a.brake = trigger(leftTrigger);
  return a;
}

}  // namespace frontend
