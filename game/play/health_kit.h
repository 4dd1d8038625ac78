#pragma once
// A health pickup on the course, and the explosion effect of a lap race's
// finish line.
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

class HealthKit : public kv::Component {
 public:
  float healthToIncrease = 30;
  kv::Ref<kv::GameObject> Inner;        // the visible kit
  kv::Ref<kv::CapsuleCollider> capCollider;  // its trigger

  HealthKit();
  void OnTriggerEnter(kv::Collider& other) override;
  void Reactive();
};

class ExplosionController : public kv::Component {
 public:
  kv::List<kv::Ref<kv::GameObject>> partsToDeactive;
  kv::List<kv::Ref<kv::GameObject>> partsToExplode;  // each with a rigid body
  kv::Ref<kv::GameObject> particle;

  static constexpr float kForce = 100, kRadius = 20, kUpwardsModifier = 20;

  ExplosionController();
  void Explode();
};
