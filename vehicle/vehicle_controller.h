#pragma once
// The player's vehicle controller. While its can-control flag is set (and no
// program drives it) it reads the player: keyboard (arrows or WASD, space
// handbrake, shift nitro; the steering keys ramp in, see KeySteering), a
// game controller's axes and what the on-screen
// driving controls feed it (buttons, tilt or the on-screen wheel, as the two
// steering switches say). A vehicle nobody controls stands with its
// handbrake on.
#include "vehicle/key_steering.h"
#include "vehicle/vehicle_dynamics.h"

namespace vehicle {

// What the on-screen driving controls hold this frame.
struct TouchInput {
  float gas = 0, brake = 0, steer = 0, handbrake = 0;
  bool nitro = false;
};

class VehicleController : public VehicleDynamics {
 public:
  bool canControl = false;

  // ---- process-wide settings of the package ----
  // Raised by the game while it resets a vehicle; input is ignored meanwhile.
  static inline bool isResetting = false;
  // Steering switches: steer by tilting the device, or by the on-screen wheel.
  static inline bool useAccelerometerForSteering = false;
  static inline bool useSteeringWheelForSteering = false;
  // The global driving-behaviour preset (0 … 5; 1 racing). Other values are ignored.
  static void SetBehavior(int index);
  static int behavior() { return behavior_; }

  void SetCanControl(bool on) { canControl = on; }
  void setTouchInput(const TouchInput& t) { touch_ = t; }
  const TouchInput& touchInput() const { return touch_; }

  // How the steering keys turn the wheel.
  KeySteering keySteering;

  void Awake() override;
  void FixedUpdate() override;

 private:
  static inline int behavior_ = kRacingPreset;
  DriveInput readPlayer(float dt);
  TouchInput touch_;
};

}  // namespace vehicle
