#include "engine/input/input.h"

#include <utility>

namespace kv {

void Input::releaseAll() {
  for (Key k : rawHeld_) pendingUp_.push_back(k);
}

void Input::latchFrame() {
  std::set<Key> down, up;
  // Keys released at a tap last frame come up now.
  for (Key k : pendingDown_) {
    if (!rawHeld_.count(k)) down.insert(k);
    rawHeld_.insert(k);
  }
  for (Key k : pendingUp_) {
    if (rawHeld_.erase(k)) up.insert(k);
  }
  const std::set<Key> wasHeld = std::exchange(held_, {});
  down_.clear();
  up_.clear();
  if (captured_) {
    capturedDown_ = std::move(down);
    for (Key k : up) hidden_.erase(k);
    hidden_.insert(rawHeld_.begin(), rawHeld_.end());
    up_ = wasHeld;
  } else {
    capturedDown_.clear();
    for (Key k : down)
      if (!hidden_.count(k)) down_.insert(k);
    for (Key k : rawHeld_)
      if (!hidden_.count(k)) held_.insert(k);
    for (Key k : wasHeld)
      if (!held_.count(k)) up_.insert(k);
    // Pressed and released between two frames: down and up at once.
    for (Key k : up)
      if (down_.count(k)) up_.insert(k);
    for (Key k : up) hidden_.erase(k);
  }
  pendingDown_.clear();
  pendingUp_.clear();
  // A tap is down this frame and released at the next latch.
  pendingUp_ = std::move(pendingTapRelease_);
  pendingTapRelease_.clear();
  touches_ = std::move(pendingTouches_);
  pendingTouches_.clear();
  typed_ = std::exchange(pendingTyped_, std::string());
  wheel_ = pendingWheel_;
  pendingWheel_ = 0;
  if (captured_) {
    touches_.clear();
    wheel_ = 0;
  }
}

}  // namespace kv
