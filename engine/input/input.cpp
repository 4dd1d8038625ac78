#include "engine/input/input.h"

namespace kv {

void Input::releaseAll() {
  for (Key k : held_) pendingUp_.push_back(k);
}

void Input::latchFrame() {
  down_.clear();
  up_.clear();
  // Keys released at a tap last frame come up now.
  for (Key k : pendingDown_) {
    if (!held_.count(k)) down_.insert(k);
    held_.insert(k);
  }
  for (Key k : pendingUp_) {
    if (held_.erase(k)) up_.insert(k);
  }
  pendingDown_.clear();
  pendingUp_.clear();
  // A tap is down this frame and released at the next latch.
  pendingUp_ = std::move(pendingTapRelease_);
  pendingTapRelease_.clear();
  touches_ = std::move(pendingTouches_);
  pendingTouches_.clear();
  wheel_ = pendingWheel_;
  pendingWheel_ = 0;
}

}  // namespace kv
