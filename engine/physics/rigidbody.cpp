/*
 * Keeps a body's settings and motion in plain fields and mirrors them to a Bullet body whenever
 * `body_` is set. Setters store the value first, so one given before the body exists is not lost.
 * Continuous forces take two routes: inside a sub-step they go straight to Bullet, otherwise they
 * add up in the pending fields until applyPending hands them over. Impulses and velocity changes
 * take effect at once.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"

namespace kv {

Rigidbody::~Rigidbody() {
  if (physics_) physics_->bodyDisabled(*this);
}

void Rigidbody::OnEnable() { Physics::of(engine()).bodyEnabled(*this); }

void Rigidbody::OnDisable() {
  if (physics_) physics_->bodyDisabled(*this);
}

void Rigidbody::setMass(float kg) {
  // The floor keeps the mass above zero, because impulses divide by it and Bullet treats a zero
  // mass as static. setMass(0) stores 0.0001 kg.
  mass_ = std::max(kg, 1e-4f);
  pushSettings();
}

void Rigidbody::setDrag(float d) {
  drag_ = std::max(d, 0.0f);
  pushSettings();
}

void Rigidbody::setAngularDrag(float d) {
  angularDrag_ = std::max(d, 0.0f);
  pushSettings();
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  pushSettings();
}

void Rigidbody::setIsKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (physics_) physics_->bodySettingsChanged(*this);
}

void Rigidbody::setFreezeRotation(bool on) {
  if (freezeRotation_ == on) return;
  freezeRotation_ = on;
  if (physics_) physics_->bodySettingsChanged(*this);
}

// Writes all the stored settings to the Bullet body, so one changed field re-sends the rest too.
// Without a body it does nothing and the fields keep the values.
void Rigidbody::pushSettings() {
  if (!body_) return;
  body_->setAngularFactor(freezeRotation_ ? 0.0f : 1.0f);
  // The angular factor only scales the response to new torques; spin the body already has must be
  // cleared here or it would carry on.
  if (freezeRotation_) body_->setAngularVelocity(btVector3(0, 0, 0));
  if (!kinematic_) {
    btVector3 inertia(0, 0, 0);
    body_->getCollisionShape()->calculateLocalInertia(mass_, inertia);
    // Bullet reads a zero inertia as infinite, which would stop the body from turning. The
    // fallback gives a 2 kg body 0.2 about each axis.
    if (inertia.isZero()) inertia = btVector3(1, 1, 1) * (0.1f * mass_);
    body_->setMassProps(mass_, inertia);
    // setMassProps changes only the local inertia; the world-space tensor has to be rebuilt from
    // it.
    body_->updateInertiaTensor();
  }
  // Unity-style drag: v *= exp(-drag·dt); Bullet damps by (1 − d)^dt.
  body_->setDamping(1.0f - std::exp(-drag_), 1.0f - std::exp(-angularDrag_));
  // The flag and the body's own gravity change together: the flag stops the world from assigning
  // its gravity, but does not remove a value the body already holds.
  if (useGravity_) {
    body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(physics_->impl_->world->getGravity());
  } else {
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
}

Vec3 Rigidbody::velocity() const { return body_ ? bt::vec(body_->getLinearVelocity()) : velocity_; }

void Rigidbody::setVelocity(Vec3 v) {
  velocity_ = v;
  if (body_ && !kinematic_) {
    body_->setLinearVelocity(bt::vec(v));
    // Setting a zero velocity leaves a sleeping body asleep.
    if (v.sqrLength() > 0) wake();
  }
}

Vec3 Rigidbody::angularVelocity() const { return body_ ? bt::vec(body_->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (body_ && !kinematic_) {
    body_->setAngularVelocity(bt::vec(w));
    if (w.sqrLength() > 0) wake();
  }
}

// A centre set by the caller wins over the one in the physics record.
Vec3 Rigidbody::centerOfMass() const { return rec_ && !comSet_ ? rec_->com : com_; }

void Rigidbody::setCenterOfMass(Vec3 local) {
  com_ = local;
  comSet_ = true;
  if (physics_) physics_->bodySettingsChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  if (physics_) physics_->bodySettingsChanged(*this);
}

Vec3 Rigidbody::worldCenterOfMass() const {
  if (body_) return bt::vec(body_->getCenterOfMassPosition());
  return transform().position() + transform().rotation() * centerOfMass();
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  // Spin adds ω × arm: at 2 rad/s about +y, a point 3 m along +x from the centre of mass gains 6
  // m/s along −z.
  return velocity() + cross(angularVelocity(), p - worldCenterOfMass());
}

// Only a sleeping body is woken: waking an awake one would restart its
// count towards sleep, and small steady forces would keep it up for ever.
void Rigidbody::wake() {
  if (body_ && !body_->isActive()) body_->activate(true);
}

bool Rigidbody::inSubstep() const { return body_ && physics_ && physics_->impl_->inSubstep; }

void Rigidbody::AddForce(Vec3 f, ForceMode mode) {
  // Inside a sub-step a continuous force skips the pending sum so that it acts now. An
  // acceleration is first turned into newtons: 3 m/s² on 2 kg is 6 N.
  if (inSubstep() && !kinematic_ && (mode == ForceMode::Force || mode == ForceMode::Acceleration)) {
    body_->applyCentralForce(bt::vec(mode == ForceMode::Force ? f : f * mass_));
    wake();
    return;
  }
  switch (mode) {
    case ForceMode::Force: pendingForce_ += f; break;
    case ForceMode::Acceleration: pendingForce_ += f * mass_; break;
    case ForceMode::Impulse: setVelocity(velocity() + f / mass_); break;
    case ForceMode::VelocityChange: setVelocity(velocity() + f); break;
  }
  // The impulse modes have already woken the body through setVelocity; a stored force has to do it
  // here, and a zero force does not.
  if (body_ && (mode == ForceMode::Force || mode == ForceMode::Acceleration) && f.sqrLength() > 0) wake();
}

void Rigidbody::AddRelativeForce(Vec3 f, ForceMode mode) { AddForce(transform().rotation() * f, mode); }

void Rigidbody::AddTorque(Vec3 t, ForceMode mode) {
  if (inSubstep() && !kinematic_ && (mode == ForceMode::Force || mode == ForceMode::Acceleration)) {
    body_->applyTorque(bt::vec(mode == ForceMode::Force ? t : t * mass_));
    wake();
    return;
  }
  switch (mode) {
    case ForceMode::Force: pendingTorque_ += t; break;
    case ForceMode::Acceleration: pendingTorque_ += t * mass_; break;
    case ForceMode::Impulse:
      // A live body responds through its inertia tensor, so the same impulse turns it differently
      // about different axes.
      if (body_ && !kinematic_) {
        body_->applyTorqueImpulse(bt::vec(t));
        wake();
      } else {
        angularVelocity_ += t / mass_;
      }
      break;
    case ForceMode::VelocityChange: setAngularVelocity(angularVelocity() + t); break;
  }
  if (body_ && (mode == ForceMode::Force || mode == ForceMode::Acceleration) && t.sqrLength() > 0) wake();
}

void Rigidbody::AddRelativeTorque(Vec3 t, ForceMode mode) { AddTorque(transform().rotation() * t, mode); }

void Rigidbody::AddForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  // Bullet takes the point of application relative to the centre of mass, in world axes.
  Vec3 arm = p - worldCenterOfMass();
  if (inSubstep() && !kinematic_ && mode == ForceMode::Force) {
    body_->applyForce(bt::vec(f), bt::vec(arm));
    wake();
    return;
  }
  if (mode == ForceMode::Impulse && body_ && !kinematic_) {
    body_->applyImpulse(bt::vec(f), bt::vec(arm));
    wake();
    return;
  }
  // The remaining cases split into a central push and a torque: 10 N along +y at an arm of 1 m
  // along +x gives 10 N·m about +z.
  AddForce(f, mode);
  AddTorque(cross(arm, f), mode);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (radius <= 0 || kinematic_) return;
  // The body's closest point to the centre, over all its colliders.
  Vec3 closest = worldCenterOfMass();
  float best = distance(centre, closest);
  // The first collider found replaces the centre of mass even when it is farther away, so that
  // starting value counts only if no collider qualifies.
  bool any = false;
  for (auto* c : gameObject().GetComponentsInChildren<Collider>()) {
    if (c->isTrigger || c->attachedRigidbody() != this) continue;
    Vec3 p = c->ClosestPoint(centre);
    float d = distance(centre, p);
    if (!any || d < best) best = d, closest = p, any = true;
  }
  if (best >= radius) return;
  // Lowering the origin tilts the direction upwards; the falloff still uses the distance from the
  // true centre.
  Vec3 from = centre - Vec3::up() * upwardsModifier;
  Vec3 dir = (closest - from).normalized();
  // A centre that coincides with the closest point gives no direction, so the centre of mass is
  // tried next, then straight up.
  if (dir.sqrLength() == 0) dir = (worldCenterOfMass() - from).normalized();
  if (dir.sqrLength() == 0) dir = Vec3::up();
  // With force 100, radius 10 and distance 4 the push is 60.
  AddForceAtPosition(dir * (force * (1.0f - best / radius)), closest, mode);
}

void Rigidbody::Sleep() {
  sleepRequested_ = true;
  if (body_ && !kinematic_) {
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
  }
  velocity_ = angularVelocity_ = Vec3{};
}

void Rigidbody::WakeUp() {
  sleepRequested_ = false;
  // Unlike wake(), this also restarts the sleep countdown of a body that is already awake.
  if (body_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
  // Without a body the last Sleep or WakeUp call decides the answer.
  if (!body_) return sleepRequested_;
  return !kinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

// Leaves the pending sums as they are, so a further call applies the same force again.
void Rigidbody::applyPending(float) {
  if (!body_ || kinematic_) return;
  if (pendingForce_.sqrLength() > 0) body_->applyCentralForce(bt::vec(pendingForce_));
  if (pendingTorque_.sqrLength() > 0) body_->applyTorque(bt::vec(pendingTorque_));
}

}  // namespace kv
