#pragma once
// Input of one frame: keys down/held/up, touches with their frame movement,
// the mouse wheel and the device tilt. The frontend or a test feeds events
// between frames; the engine latches them at the frame's input phase.
#include <set>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/key_bindings.h"
#include "engine/input/keys.h"

namespace kv {


enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // pixels, origin bottom-left
  Vec2 deltaPosition;  // movement this frame
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // --- queried by components ---
  bool GetKeyDown(Key k) const { return down_.count(k) > 0; }
  bool GetKey(Key k) const { return held_.count(k) > 0; }
  // The player's keys for the driving actions (and each one's controller button).
  KeyBindings& bindings() { return bindings_; }
  const KeyBindings& bindings() const { return bindings_; }
  bool actionHeld(Action a) const {
    for (Key k : bindings_.keys(a))
      if (GetKey(k)) return true;
    return GetKey(KeyBindings::padKey(a));
  }
  bool actionDown(Action a) const {
    for (Key k : bindings_.keys(a))
      if (GetKeyDown(k)) return true;
    return GetKeyDown(KeyBindings::padKey(a));
  }
  bool GetKeyUp(Key k) const { return up_.count(k) > 0; }
  // Escape is the back key.
  bool backKeyDown() const { return GetKeyDown(Key::Escape); }
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  float mouseWheel() const { return wheel_; }
  Vec3 acceleration() const { return tilt_; }
  // Steering axes from a game controller, -1..1 and 0..1.
  float axisSteer() const { return captured_ ? 0 : axisSteer_; }
  float axisThrottle() const { return captured_ ? 0 : axisThrottle_; }
  float axisBrake() const { return captured_ ? 0 : axisBrake_; }

  // Something over the whole game (a full-screen ad) takes the input, as on
  // a phone: from the next latch the queries above see no keys, touches,
  // wheel or axes; keys the game saw held come up, and a key held through
  // the capture stays hidden from the game until it is released.
  void setCaptured(bool captured) { captured_ = captured; }
  bool captured() const { return captured_; }
  // For the holder of the capture: keys that went down this frame.
  bool capturedKeyDown(Key k) const { return capturedDown_.count(k) > 0; }
  // The text typed this frame (UTF-8, as the keyboard layout makes it), for
  // a text entry that holds the capture; the keys that typed it still come
  // as keys.
  const std::string& typedText() const { return typed_; }
  // A text entry holds the keyboard: Backspace then comes as Backspace (it
  // takes a character back) instead of as the back key.
  void setTextEntry(bool on) { textEntry_ = on; }
  bool textEntry() const { return textEntry_; }

  // --- fed by the frontend or a test, applied at the next frame ---
  void pressKey(Key k) { pendingDown_.push_back(k); }
  void releaseKey(Key k) { pendingUp_.push_back(k); }
  // A press and release in the same frame: down and up both seen once.
  void tapKey(Key k) { pressKey(k); pendingTapRelease_.push_back(k); }
  // Text typed (the frontend's text input); bounded, so a flood is cut.
  void typeText(const std::string& utf8) {
    if (pendingTyped_.size() < kMaxTypedBytes) pendingTyped_ += utf8.substr(0, kMaxTypedBytes - pendingTyped_.size());
  }
  static constexpr std::size_t kMaxTypedBytes = 256;
  void setTouches(std::vector<Touch> t) { pendingTouches_ = std::move(t); }
  void addWheel(float delta) { pendingWheel_ += delta; }
  void setTilt(Vec3 a) { tilt_ = a; }
  void setAxes(float steer, float throttle, float brake) {
    axisSteer_ = steer;
    axisThrottle_ = throttle;
    axisBrake_ = brake;
  }
  void releaseAll();

  // A scene that pauses on Esc claims the key while it runs; the frontend
  // then reports Esc as Pause, and the back key stays on Backspace.
  void claimPauseKey(bool claimed) { pauseKeyClaimed_ = claimed; }
  // Pixels of the screen the touches are on (the frontend's window).
  void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }
  Vec2 screenSize() const { return screenSize_; }
  bool pauseKeyClaimed() const { return pauseKeyClaimed_; }

  // Called by the engine at the input phase of each frame.
  void latchFrame();

 private:
  std::set<Key> down_, held_, up_;  // as the game sees them
  std::set<Key> rawHeld_;           // as the keyboard and pad have them
  std::set<Key> hidden_;            // held through a capture, not yet released
  std::set<Key> capturedDown_;
  bool captured_ = false;
  std::vector<Key> pendingDown_, pendingUp_, pendingTapRelease_;
  std::vector<Touch> touches_, pendingTouches_;
  std::string typed_, pendingTyped_;
  float wheel_ = 0, pendingWheel_ = 0;
  Vec3 tilt_{0, -1, 0};
  float axisSteer_ = 0, axisThrottle_ = 0, axisBrake_ = 0;
  bool pauseKeyClaimed_ = false;
  bool textEntry_ = false;
  KeyBindings bindings_;
  Vec2 screenSize_{1280, 720};
};

}  // namespace kv
