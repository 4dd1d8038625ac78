#pragma once
// Behaviours that ride on a vehicle: brake lights, the driver's steering
// pose, and a wheel that copies another wheel's turn.
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/animation.h"
#include "vehicle/mobile_buttons.h"
#include "vehicle/vehicle_dynamics.h"

// Switches the lamps on while the vehicle brakes.
class LightsController : public kv::Component {
 public:
  std::vector<kv::Ref<kv::GameObject>> Lights;
  kv::Ref<vehicle::VehicleDynamics> carController;  // found among the parents at start
  bool isLightOn = false;

  void Start() override;
  void FixedUpdate() override;

 private:
  void setLights(bool on);
};

// The driver's pose follows the on-screen left and right steering buttons:
// animator booleans "leftturn", "rightturn" and "ideal" (neither held).
class LeftRightAnimation : public kv::Component {
 public:
  kv::Ref<kv::Animator> animPlayer;
  kv::Ref<vehicle::DrivingButton> left, right;
  kv::Ref<vehicle::MobileButtons> mobileButtons;  // found in the scene at start

  void Start() override;
  void Update() override;

 private:
  void show(const char* pose);
};

// Copies WheelTransform's local rotation onto this object every physics step.
class WaterWheel : public kv::Component {
 public:
  kv::Ref<kv::GameObject> WheelTransform;

  void FixedUpdate() override;
};
