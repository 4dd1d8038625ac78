#pragma once
// A wheel on a rigid body: a suspension ray cast down from the wheel's
// mounting point, a spinning wheel with motor and brake torques, and a tyre
// that turns slip into force. The object's position (plus `center`) is the
// wheel centre at full compression; the wheel hangs down the body's up axis
// by up to `suspensionDistance`.
//
// Slips are dimensionless: forward slip is (wheel surface speed − ground
// speed) / ground speed and sideways slip is sideways speed / rolling speed
// (both over at least a few metres per second), so ~0 when rolling straight,
// about 1 for a locked wheel, several in a burnout, tan(angle) in a slide.
#include "engine/core/object.h"

namespace kv {

class Collider;
class Physics;
class Rigidbody;
struct WheelRec;

struct JointSpring {
  float spring = 35000;      // N/m
  float damper = 4500;       // N·s/m
  float targetPosition = 0;  // 0 = no force at full extension … 1 = at full compression
};

// Grip as a function of |slip|: rises to the extremum, falls to the asymptote.
struct WheelFrictionCurve {
  float extremumSlip = 0.2f;
  float extremumValue = 1.0f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.75f;
  float stiffness = 1.0f;  // multiplies the curve
  float evaluate(float slip) const;
};

struct WheelHit {
  Vec3 point;
  Vec3 normal;
  Vec3 forwardDir;
  Vec3 sidewaysDir;
  float force = 0;  // suspension force, N
  float forwardSlip = 0;
  float sidewaysSlip = 0;
  Collider* collider = nullptr;
};

class WheelCollider : public Component {
 public:
  ~WheelCollider() override;

  float radius = 0.35f;
  float mass = 20;  // kg, for the wheel's spin inertia
  float suspensionDistance = 0.3f;
  float forceAppPointDistance = 0;  // tyre forces act this far above the contact
  float wheelDampingRate = 0.25f;   // N·m·s of spin damping
  Vec3 center{};
  JointSpring suspensionSpring;
  WheelFrictionCurve forwardFriction{0.2f, 1.0f, 0.8f, 0.75f, 1.0f};
  WheelFrictionCurve sidewaysFriction{0.15f, 1.0f, 0.5f, 0.8f, 1.0f};

  float motorTorque = 0;  // N·m, signed
  float brakeTorque = 0;  // N·m, ≥ 0
  float steerAngle = 0;   // degrees about the body's up axis, positive turns right

  float rpm() const;
  float angularVelocity() const { return omega_; }  // rad/s
  bool isGrounded() const { return grounded_; }
  // The ground contact of the last physics step; false (and hit untouched) in the air.
  bool GetGroundHit(WheelHit& hit) const;
  // Wheel centre and rotation (steer and spin) for a visual wheel.
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  float compression() const { return compression_; }  // 0 extended … 1 compressed
  float sprungMass() const { return sprungMass_; }
  Rigidbody* attachedRigidbody() const;
  // Stops the wheel's spin (after a reset or teleport).
  void ResetSpin() { omega_ = 0; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  friend struct WheelSim;
  Physics* physics_ = nullptr;
  WheelRec* rec_ = nullptr;

  float omega_ = 0, spin_ = 0;
  bool grounded_ = false;
  WheelHit hit_;
  float compression_ = 0;
  float sprungMass_ = 0;
  float suspensionLength_ = 0;
};

}  // namespace kv
