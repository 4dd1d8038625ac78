#pragma once
// Real input turned into the engine's: SDL keys to engine keys, the mouse
// button as a touch, and a game controller's stick and triggers as the
// steering axes.
#include <SDL.h>

#include <optional>
#include <vector>

#include "engine/input/input.h"

namespace frontend {

// The engine key of an SDL key; Unknown for keys the game has no name for.
// The back key is Escape: Esc, Backspace and a touch device's back button
// give it, except that Esc gives Pause while the scene claims the pause key
// and Backspace gives Backspace while a text entry holds the keyboard.
kv::Key keyFromSdl(SDL_Keycode key, bool pauseKeyClaimed = false, bool textEntry = false);

// The engine keys of a game controller's buttons: B and Back the back key,
// Start the pause key (while claimed), and A, X, Y their own keys (handbrake,
// nitro and reset, whatever keyboard keys the player gave those).
kv::Key keyFromControllerButton(int button, bool pauseKeyClaimed);

// The mouse button as touch 0: Began on the frame it goes down, Moved or
// Stationary while held, Ended on the frame after it comes up. A click that
// starts and ends between two frames still shows Began, then Ended.
class TouchTracker {
 public:
  // Pixels with the origin at the bottom left.
  void press(kv::Vec2 p);
  void move(kv::Vec2 p);
  void release(kv::Vec2 p);
  // The touches of the frame about to run; call once per frame.
  std::vector<kv::Touch> frame();
  bool held() const { return down_; }

 private:
  bool down_ = false;      // the button is down
  bool active_ = false;    // a touch is in progress (reported)
  bool began_ = false;     // went down since the last frame
  bool released_ = false;  // came up since the last frame
  kv::Vec2 position_{}, reported_{};
};

// A stick axis (-1..1) as steering: nothing inside a dead zone, then a curve
// that is gentle near centre and reaches full lock at the stop.
float stickResponse(float x);

// Controller axes in SDL's ranges to the engine's: steer -1..1 from the left
// stick (stickResponse), throttle and brake 0..1 from the triggers with a
// small dead zone of their own.
struct DriveAxes {
  float steer = 0, throttle = 0, brake = 0;
};
DriveAxes axesFromController(Sint16 leftX, Sint16 rightTrigger, Sint16 leftTrigger);

}  // namespace frontend
