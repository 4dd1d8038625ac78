#pragma once
// The driving model of a car on four wheel colliders: engine force that
// tapers to the top speed, nitro, brakes and reverse, handbrake, speed-
// sensitive steering and the aids of the active preset (traction control,
// ABS, stability, anti-roll bars, downforce, air control and self-righting).
// Whoever drives it — the player's controller, the opponent AI or the
// autopilot — only sets `input`.
#include <array>

#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "vehicle/presets.h"

namespace vehicle {

enum class DriveLayout { FrontWheels, RearWheels, AllWheels };

// What the driver does: pedals and wheel as held, not yet turned into
// forward or reverse drive.
struct DriveInput {
  float throttle = 0;   // 0 … 1
  float brake = 0;      // 0 … 1; held at a standstill it reverses
  float steer = 0;      // −1 (left) … 1 (right)
  float handbrake = 0;  // 0 … 1
  bool nitro = false;
};

struct VehicleTuning {
  float motorTorque = 2800;      // N·m at the driven wheels together, from standstill
  float brakeTorque = 2600;      // N·m per wheel at full brake
  float handbrakeTorque = 4000;  // N·m per rear wheel
  float topSpeed = 33;           // m/s
  float reverseSpeed = 10;       // m/s
  float nitroTopSpeed = 42;      // m/s
  float nitroTorque = 1.6f;      // torque multiplier while the nitro burns
  float nitroSeconds = 5;        // a full tank
  float nitroRefill = 0.08f;     // tank fraction per second when not burning
  float maxSteerAngle = 36;      // degrees at low speed
  float steerSpeed = 220;        // degrees per second the wheels turn
  float grip = 1;                // tyre stiffness multiplier of this vehicle
  float downforce = 1.2f;        // N per (m/s)²
  float airDrag = 0.45f;         // N per (m/s)²
  float antiRoll = 9000;         // N per metre of compression difference, per axle
  DriveLayout drive = DriveLayout::AllWheels;
};

class VehicleDynamics : public kv::Component, public kv::PhysicsStepListener {
 public:
  enum Wheel { FrontLeft, FrontRight, RearLeft, RearRight };

  // ---- set up (the prefab builder fills these) ----
  std::array<kv::Ref<kv::WheelCollider>, 4> wheels;
  std::array<kv::Ref<kv::GameObject>, 4> wheelModels;  // visual wheels, posed every frame
  VehicleTuning tuning;
  int presetIndex = kRacingPreset;
  bool runEngineAtAwake = true;

  // ---- driving ----
  DriveInput input;
  // Set while a program (AI, autopilot) drives: the player's input is ignored.
  bool externalControl = false;

  bool engineRunning() const { return engineRunning_; }
  void StartEngine();
  void KillEngine();

  // ---- read by game code ----
  float brakeInput() const { return brakeInput_; }     // brake applied, 0 … 1 (the brake lights)
  float throttleInput() const { return throttle_; }    // forward or reverse drive, 0 … 1
  float steerInput() const { return steerNow_; }       // steering as applied, −1 … 1
  bool nitroActive() const { return nitroOn_; }
  float nitroAmount() const { return nitro_; }         // tank, 0 … 1
  float speed() const;                                 // m/s along the heading, negative in reverse
  float speedKmh() const { return speed() * 3.6f; }
  int groundedWheels() const;
  bool reversing() const { return reversing_; }
  kv::Rigidbody* rigidbody() const { return rb_; }
  const DrivingPreset& preset() const { return drivingPreset(presetIndex); }
  // Clears the wheels' spin and the driver's input, as after a reset.
  void ResetMotion();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Self-righting: a car stuck on its roof or side is put back on its wheels.
  void FixedUpdate() override;
  void LateUpdate() override;
  void prePhysicsStep(float dt) override;
  float selfRightSeconds = 2.0f;

 private:
  void drive(float dt);
  void aids(float dt, int grounded);
  float engineForce(float v) const;

  kv::Rigidbody* rb_ = nullptr;
  bool engineRunning_ = false;
  float brakeInput_ = 0, throttle_ = 0, steerNow_ = 0, steerAngle_ = 0;
  bool nitroOn_ = false, reversing_ = false;
  float nitro_ = 1;
  std::array<float, 4> tcFactor_{1, 1, 1, 1}, absFactor_{1, 1, 1, 1};
  std::array<float, 4> baseForwardStiffness_{}, baseSideStiffness_{};
  float upsideDownTime_ = 0;
};

}  // namespace vehicle
