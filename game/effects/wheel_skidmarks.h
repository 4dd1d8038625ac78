#pragma once
// The wheels that leave skidmarks, one family: SAICWheelCollider (an
// opponent's wheel; the body comes from its AI car) and SAICWheelSkidmarks
// (any vehicle's wheel; the body comes from the designer's vehicle object)
// mark while the tyre slips; CustomSkidMarks marks on every physics step
// with a fixed darkness. All of them mark only while the wheel is on the
// ground: a wheel in the air ends its streak.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/wheel_collider.h"
#include "game/effects/skidmarks.h"
#include "vehicle/smart_ai_car.h"

// The start-up search for the scene's skidmark manager; logs when there is none.
SAICSkidmarks* findSkidmarks(kv::Engine& engine);

// One physics step of a slip-driven wheel: measures the slips and adds a
// mark while the wheel slips on the ground at speed. Returns the wheel's new
// lastSkidmark (−1: the streak ended).
std::int32_t slipSkidmarkStep(SAICSkidmarks& marks, const kv::WheelCollider& wheel, const kv::Rigidbody* body,
                              float startSlipValue, std::int32_t lastSkidmark, float& slipSideways,
                              float& slipForward, float dt);

class SAICWheelCollider : public kv::Component {
 public:
  kv::Ref<vehicle::SAICSmartAICar> carController;  // only its rigid body is used
  kv::Ref<kv::Rigidbody> carRigid;
  float startSlipValue = 0.25f;
  kv::Ref<SAICSkidmarks> skidmarks;
  std::int32_t lastSkidmark = -1;
  kv::Ref<kv::WheelCollider> wheelCollider;
  float wheelSlipAmountSideways = 0;
  float wheelSlipAmountForward = 0;

  void Start() override;
  void FixedUpdate() override;
};

class SAICWheelSkidmarks : public kv::Component {
 public:
  kv::Ref<kv::GameObject> vehicle;
  kv::Ref<kv::Rigidbody> vehicleRigid;
  float startSlipValue = 0.25f;
  kv::Ref<SAICSkidmarks> skidmarks;
  std::int32_t lastSkidmark = -1;
  kv::Ref<kv::WheelCollider> wheel_col;
  float wheelSlipAmountSideways = 0;
  float wheelSlipAmountForward = 0;

  void Start() override;
  void FixedUpdate() override;
};

class CustomSkidMarks : public kv::Component {
 public:
  float startSlipValue = 0.25f;  // not read
  kv::Ref<SAICSkidmarks> skidmarks;
  std::int32_t lastSkidmark = -1;
  kv::Ref<kv::WheelCollider> wheelCollider;
  float wheelSlipAmountSideways = 0;
  float wheelSlipAmountForward = 0;

  void Start() override;
  void FixedUpdate() override;
};
