#pragma once
// Looping decorative motions: back-and-forth moves, birds, swings, spins, a
// follower that catches up every two seconds and scrolling water.
#include <string>

#include "engine/core/engine.h"
#include "engine/render/render.h"

// Moves between its start and targetPoint for ever, resting WaitTime at
// each end; MoveSpeed is the duration of one leg in seconds.
class MoveRepeatedly : public kv::Component {
 public:
  kv::Ref<kv::GameObject> targetPoint;
  float WaitTime = 0;
  float MoveSpeed = 1;

  void Start() override;

 private:
  kv::Routine loop(kv::Vec3 a, kv::Vec3 b);
};

// Flies along +x and bobs about the height it started at.
class MovingBird : public kv::Component {
 public:
  float horizontalSpeed = 0;  // units per second
  float verticalSpeed = 0;    // radians per second of the bob
  float amplitude = 0;
  kv::Vec3 tempPosition;

  void Start() override;
  void FixedUpdate() override;

 private:
  float startHeight_ = 0;
};

// Swings about its z axis: sin(_Time / _Period) × _Angle degrees.
class Rotator : public kv::Component {
 public:
  float _Angle = 0;
  float _Period = 1;
  float _Time = 0;

  void Update() override;
};

// Turns about its own x axis at 10 degrees a second.
class ObjectRotation : public kv::Component {
 public:
  static constexpr float kDegreesPerSecond = 10;
  void Update() override;
};

// Every 2 seconds, jumps to the target's position plus offset.
class FollowTargetCustom : public kv::Component {
 public:
  kv::Ref<kv::GameObject> target;
  kv::Vec3 offset{0, 7.5f, 0};

  FollowTargetCustom();
  void Start() override;
  void Follow();
};

// Scrolls two texture offsets of the renderer's material with game time.
class WaterScroll : public kv::Component {
 public:
  float scrollSpeed1 = -0.07f;
  float scrollSpeed2 = -0.07f;
  kv::Ref<kv::MeshRenderer> rend;
  std::string name1 = "_MainTex";
  std::string name2 = "_SpecTex";

  void Start() override;
  void Update() override;
};
