#pragma once
// A test player that is not the autopilot: it drives a level with the
// keyboard alone (gas, brake, left, right, nitro, handbrake and reset, each
// only pressed or released), changes a key no sooner than a human reaction
// time after what it reacts to, and knows of the course only what a player
// sees coming: the road up to the checkpoint after the next one.
#include <deque>
#include <vector>

#include "content/level/course_data.h"
#include "engine/core/engine.h"

class CheckPoint;

namespace level_test {

class KeyDriver {
 public:
  static constexpr double kReactionSeconds = 0.15;

  explicit KeyDriver(const content::level::Course& course);
  // Looks, decides and moves its fingers; call after every engine frame.
  void frame(kv::Engine& engine);

  int keyChanges() const { return changes_; }
  int resets() const { return resets_; }

  struct Keys {
    bool gas = false, brake = false, left = false, right = false, nitro = false, handbrake = false, reset = false;
    bool operator==(const Keys&) const = default;
  };

 private:
  Keys decide(kv::Engine& engine);
  int gatesPassed(kv::Engine& engine);
  void press(kv::Engine& engine, const Keys& keys);

  std::vector<kv::Vec3> road_;      // the course's centre line, start to finish
  std::vector<float> roadSpeed_;    // the speed the road asks for there (run-ups, bends)
  std::vector<int> gateOnRoad_;     // road index of each checkpoint, in order
  std::vector<kv::Vec3> gates_;
  std::vector<kv::Ref<CheckPoint>> gateObjects_;  // the course's checkpoint objects
  int along_ = 0;                   // road segment the car is on
  std::deque<std::pair<double, Keys>> planned_;
  Keys held_;
  int changes_ = 0, resets_ = 0;
  double stuckFor_ = 0, reverseUntil_ = -1, lastTime_ = 0;
  bool reverseLeft_ = false;
};

}  // namespace level_test
