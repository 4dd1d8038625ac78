#pragma once
// A rigid body moved by the physics system. Its colliders are the colliders
// on its object and below it (down to the next Rigidbody). State set before
// the body enters the world (velocity, mass, ...) is kept and applied then.
#include "engine/core/object.h"

class btRigidBody;

namespace kv {

class Physics;
struct BodyRec;

enum class ForceMode {
  Force,           // newtons, over the next physics step
  Acceleration,    // m/s², over the next physics step, mass ignored
  Impulse,         // newton-seconds, at once
  VelocityChange,  // m/s, at once, mass ignored
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void setMass(float kg);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  // A kinematic body follows its transform and pushes dynamic bodies.
  bool isKinematic() const { return kinematic_; }
  void setIsKinematic(bool on);
  // A body with frozen rotation is never turned by physics (forces, contacts).
  bool freezeRotation() const { return freezeRotation_; }
  void setFreezeRotation(bool on);

  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void setAngularVelocity(Vec3 w);
  float maxAngularVelocity = 14.0f;

  // Centre of mass in the object's local space. Until set, the centre of the
  // colliders' bounds.
  Vec3 centerOfMass() const;
  void setCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  // Forces act over the next physics step; added by a step listener they act
  // on the current sub-step.
  void AddForce(Vec3 f, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 t, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
  // An instantaneous push away from `centre`: along the line from the centre
  // (lowered by `upwardsModifier`) to the body's closest point, applied at
  // that point, scaled by 1 − distance / radius; nothing at or beyond radius.
  void AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Impulse);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Physics;
  void applyPending(float dt);  // forces accumulated for one step
  bool inSubstep() const;
  void wake();
  void pushSettings();

  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  bool useGravity_ = true, kinematic_ = false, freezeRotation_ = false;
  Vec3 velocity_{}, angularVelocity_{};  // while not in the world
  Vec3 com_{};
  bool comSet_ = false;
  Vec3 pendingForce_{}, pendingTorque_{};
  bool sleepRequested_ = false;

  Physics* physics_ = nullptr;
  BodyRec* rec_ = nullptr;
  btRigidBody* body_ = nullptr;
};

}  // namespace kv
