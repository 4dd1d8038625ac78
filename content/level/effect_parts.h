#pragma once
// What the level scene's effects show of themselves: the falling rain, the
// spectators' clips as motions, the driver's lean, and the start of play
// (the field-of-view swoop and the guide hint).
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/animation.h"

class FieldOfViewWithTime;

namespace content::level {

// Streaks falling through a box around the object, wrapping at its bottom.
class RainFall : public kv::Component {
 public:
  kv::Vec3 box{36, 30, 36};  // width, height, depth of the falling volume
  float speed = 22;          // units per second
  void Update() override;
};

// A spectator's legacy animation played as a motion of its figure: "idle"
// stands, the applause clips bob, the celebrations jump.
class CheerMotion : public kv::Component {
 public:
  kv::Ref<kv::Animation> animation;
  void Start() override;
  void Update() override;

 private:
  kv::Vec3 rest_{};
};

// Rolls the driver figure towards the animator's "leftturn" / "rightturn".
class DriverLean : public kv::Component {
 public:
  kv::Ref<kv::Animator> animator;
  float angle = 14;  // degrees at full lean
  void Update() override;

 private:
  float lean_ = 0;
};

// When the player gets control: the camera's field-of-view swoop plays and
// the guide hint pops up.
class StartOfPlay : public kv::Component {
 public:
  kv::Ref<FieldOfViewWithTime> swoop;
  kv::Ref<kv::GameObject> hint;
  void Update() override;

 private:
  bool started_ = false;
};

}  // namespace content::level
