/*
 * Turns wheels into forces on their rigid body, one sub-step at a time: a ray finds the ground, a
 * spring and damper carry the load, and tyre slip gives grip that also acts back on the wheel's
 * spin. simulateWheels reads the public tuning fields and writes the private state; rpm,
 * GetGroundHit and GetWorldPose only read that state, so they report the latest sub-step
 * simulated.
 */
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"

namespace kv {

namespace {

// Slips are taken over at least these speeds so that they stay finite near
// standstill (m/s).
constexpr float kLongRefSpeed = 2.0f;
constexpr float kLatRefSpeed = 2.0f;
// At a radius of 0.35 m this limits the tread speed to 140 m/s.
constexpr float kMaxSpin = 400.0f;  // rad/s
constexpr float kBumpStiffness = 8.0f;  // bump stop, times the spring rate

// Zero counts as positive, so the result is never 0.
float sign(float v) { return v < 0 ? -1.0f : 1.0f; }

}  // namespace

// Rises along a parabola that is flat at the peak, then eases down with a smoothstep. With the
// default curve, slip 0.1 gives 0.75, slip 0.5 gives 0.875, and 0.8 or more gives 0.75.
float WheelFrictionCurve::evaluate(float slip) const {
  float s = std::fabs(slip), v;
  if (s <= extremumSlip) {
    // An extremum at zero slip would divide 0 by 0; the curve then starts at its peak.
    float t = extremumSlip > 0 ? s / extremumSlip : 1.0f;
    v = extremumValue * t * (2.0f - t);
  } else if (s < asymptoteSlip) {
    float t = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
    t = t * t * (3.0f - 2.0f * t);
    v = extremumValue + (asymptoteValue - extremumValue) * t;
  } else {
    v = asymptoteValue;
  }
  return std::max(0.0f, v * stiffness);
}

WheelCollider::~WheelCollider() {
  if (physics_) physics_->wheelDisabled(*this);
}

void WheelCollider::OnEnable() { Physics::of(engine()).wheelEnabled(*this); }

void WheelCollider::OnDisable() {
  if (physics_) physics_->wheelDisabled(*this);
}

float WheelCollider::rpm() const { return omega_ * 60.0f / (2.0f * kPi); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
  if (!grounded_) return false;
  hit = hit_;
  return true;
}

Rigidbody* WheelCollider::attachedRigidbody() const {
  // The physics record answers directly; otherwise the nearest Rigidbody on this object or above
  // it is taken.
  if (rec_ && rec_->body) return rec_->body->rb;
  for (const GameObject* o = &gameObject(); o; o = o->parent())
    if (auto* rb = o->GetComponent<Rigidbody>()) return rb;
  return nullptr;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  Quat q = t.rotation();
  Vec3 up = q * Vec3::up();
  float hang = grounded_ ? suspensionLength_ : std::max(0.0f, suspensionDistance);
  position = t.transformPoint(center) - up * hang;
  // The rightmost rotation acts first: the wheel spins about its axle, then steers, then follows
  // the body.
  rotation = (q * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spin_ * kRad2Deg, Vec3::right())).normalized();
}

// One sub-step of every wheel of every moving body: suspension, spin, tyre.
void Physics::Impl::simulateWheels(float h, bool firstSubstep) {
  for (auto& up : bodies) {
    BodyRec& b = *up;
    if (!b.body || b.kinematic() || b.wheels.empty()) continue;
    btRigidBody& body = *b.body;
    // A sleeping body is left alone unless some wheel has motor torque, which wakes it; otherwise
    // a parked vehicle could not drive off.
    if (!body.isActive()) {
      bool driven = false;
      for (WheelRec* w : b.wheels) driven |= w->wheel->motorTorque != 0;
      if (!driven) continue;
      body.activate(true);
    }
    Vec3 p;
    Quat q;
    b.objectPose(p, q);
    const Vec3 upAxis = q * Vec3::up();
    const Vec3 com = bt::vec(body.getCenterOfMassPosition());
    const Vec3 vel = bt::vec(body.getLinearVelocity());
    const Vec3 angVel = bt::vec(body.getAngularVelocity());
    // The wheels share the mass equally: 1200 kg on four wheels is 300 kg each.
    const float sprung = b.rb->mass() / static_cast<float>(b.wheels.size());

    for (WheelRec* wr : b.wheels) {
      WheelCollider& wc = *wr->wheel;
      wc.sprungMass_ = sprung;
      const float r = std::max(0.01f, wc.radius);
      const float travel = std::max(0.0f, wc.suspensionDistance);
      const float reach = travel + r;
      const Vec3 A = p + q * wr->attachLocal;

      if (firstSubstep || !wr->hasGround) {
        // Cast a little further than the wheel reaches so the later
        // sub-steps of this step can reuse the ground plane.
        RaycastHit hit;
        // Starting one radius above the mounting point still finds ground that the wheel has been
        // pushed into.
        wr->hasGround = raycast(A + upAxis * r, A - upAxis * (reach + r), hit, kAllLayers, false, &b);
        if (wr->hasGround) {
          wr->groundPoint = hit.point;
          wr->groundNormal = hit.normal;
          wr->groundCollider = hit.collider;
          wr->groundBody = hit.rigidbody ? hit.rigidbody->body_ : nullptr;
        }
      }

      // Half m·r², a solid disc: 20 kg at 0.35 m gives 1.225 kg·m². The floor keeps tiny wheels
      // from reacting without limit.
      const float inertia = std::max(0.05f, 0.5f * wc.mass * r * r);
      float& omega = wc.omega_;
      const float brakeT = std::max(0.0f, wc.brakeTorque);
      const float driveT = wc.motorTorque - wc.wheelDampingRate * omega;

      bool grounded = false;
      float t = 0, along = 0;
      const Vec3 n = wr->groundNormal;
      if (wr->hasGround) {
        along = dot(upAxis, n);
        // Rejects surfaces tilted more than about 72° from the body's up axis, and keeps the
        // divisions by `along` bounded.
        if (along > 0.3f) {
          // Distance down the axis from the mounting point to the ground plane. With a reach of
          // 0.65, t = 0.5 means 0.15 of compression.
          t = dot(A - wr->groundPoint, n) / along;
          grounded = t <= reach;
        }
      }

      if (!grounded) {
        omega += h * driveT / inertia;
        float dw = h * brakeT / inertia;
        // The brake can stop the spin but not reverse it: a speed of 3 with a brake step of 5
        // becomes 0.
        omega = std::fabs(omega) <= dw ? 0.0f : omega - sign(omega) * dw;
        omega = std::clamp(omega, -kMaxSpin, kMaxSpin);
        wc.spin_ = std::fmod(wc.spin_ + omega * h, 2.0f * kPi);
        wc.grounded_ = false;
        wc.compression_ = 0;
        wc.suspensionLength_ = travel;
        wc.hit_ = WheelHit{};
        continue;
      }

      // Suspension.
      const Vec3 C = A - upAxis * t;
      btRigidBody* ground = wr->groundBody;
      Vec3 groundVel{};
      // Speeds are taken relative to the ground body, so a wheel resting on a moving platform sees
      // no slip.
      if (ground) groundVel = bt::vec(ground->getVelocityInLocalPoint(bt::vec(C) - ground->getCenterOfMassPosition()));
      const Vec3 vc = vel + cross(angVel, C - com) - groundVel;
      const float x = reach - t;
      // Compression past the travel goes to the bump stop: x = 0.35 with 0.3 of travel leaves 0.05
      // for it.
      const float xs = std::min(x, travel), bump = std::max(0.0f, x - travel);
      const float xdot = -dot(vc, n) / along;
      const JointSpring& js = wc.suspensionSpring;
      float fs = js.spring * (xs - std::clamp(js.targetPosition, 0.0f, 1.0f) * travel) + js.damper * xdot;
      if (bump > 0) fs += kBumpStiffness * js.spring * bump + js.damper * xdot;
      // The suspension cannot pull the body down, and the upper limit of 200 m/s² on the sprung
      // share tames hard landings.
      fs = std::clamp(fs, 0.0f, sprung * 200.0f);
      const float load = fs * along;

      // Tyre frame on the ground.
      Vec3 fwd = q * (Quat::angleAxis(wc.steerAngle, Vec3::up()) * Vec3::forward());
      // Forward is flattened onto the ground plane, so tyre forces run along the slope; `side`
      // then points to the wheel's right.
      fwd = (fwd - n * dot(fwd, n)).normalized();
      const Vec3 side = cross(n, fwd);
      const float vLong = dot(vc, fwd), vLat = dot(vc, side);

      const float refLong = std::max(std::fabs(vLong), kLongRefSpeed);
      // A locked wheel at 10 m/s has kappa −1.
      const float kappa = (omega * r - vLong) / refLong;
      const float alpha = vLat / std::max(std::fabs(vLong), kLatRefSpeed);

      // Longitudinal: the tyre pulls with c·(ωr − v), c the curve's secant at
      // the current slip, solved implicitly with the wheel's spin so stiff
      // tyres stay stable; a brake that can hold the wheel locks it.
      const WheelFrictionCurve& fc = wc.forwardFriction;
      float c;
      // Near zero slip the secant becomes 0 / 0, so the curve's slope at the origin is used
      // instead.
      if (std::fabs(kappa) < 1e-4f)
        c = (fc.extremumSlip > 0 ? 2 * fc.extremumValue / fc.extremumSlip : 0) * fc.stiffness * load / refLong;
      else
        c = fc.evaluate(kappa) * load / (std::fabs(kappa) * refLong);
      const float a = h / inertia;
      // Solves for the spin at the end of the sub-step, with the tyre force taken at that same
      // spin.
      auto solve = [&](float torque) { return (omega + a * (torque + r * c * vLong)) / (1 + a * r * r * c); };
      float next;
      const float lockTorque = driveT + r * c * vLong;  // net torque on a wheel held still
      if (brakeT > 0 && omega == 0 && std::fabs(lockTorque) <= brakeT) {
        next = 0;
      } else {
        float dir = omega != 0 ? sign(omega) : sign(lockTorque);
        next = solve(driveT - brakeT * dir);
        // A change of sign means the brake was pushing the wheel past rest. It stops there if the
        // brake can hold it; otherwise the step is solved again with the brake opposing the net
        // torque.
        if (brakeT > 0 && next * dir < 0) next = std::fabs(lockTorque) <= brakeT ? 0 : solve(driveT - brakeT * sign(lockTorque));
      }
      float fx = c * (next * r - vLong);
      // The first bound is 80% of the force that would cancel the sideways speed in one sub-step,
      // so the tyre does not overshoot and jitter. For 300 kg, 0.1 m/s and h = 0.01 that is 2400
      // N.
      float fy = -sign(vLat) * std::min(std::fabs(0.8f * sprung * vLat / h), wc.sidewaysFriction.evaluate(alpha) * load);
      // Friction ellipse: slipping one way leaves less grip the other way.
      const float peakX = std::max(1e-3f, std::max(fc.extremumValue, fc.asymptoteValue) * fc.stiffness * load);
      const float peakY = std::max(1e-3f, std::max(wc.sidewaysFriction.extremumValue, wc.sidewaysFriction.asymptoteValue) *
                                              wc.sidewaysFriction.stiffness * load);
      const float e = (fx / peakX) * (fx / peakX) + (fy / peakY) * (fy / peakY);
      // With both forces at 0.9 of their peaks e is 1.62, and both shrink by about 0.79.
      if (e > 1) {
        float s = 1.0f / std::sqrt(e);
        fx *= s;
        fy *= s;
        // At the limit the force no longer depends on the spin: step it plainly.
        next = omega + a * (driveT - r * fx);
        float dw = a * brakeT;
        next = std::fabs(next) <= dw ? 0.0f : next - sign(next) * dw;
      }
      omega = std::clamp(next, -kMaxSpin, kMaxSpin);
      wc.spin_ = std::fmod(wc.spin_ + omega * h, 2.0f * kPi);

      const Vec3 force = upAxis * fs + fwd * fx + side * fy;
      const Vec3 at = C + upAxis * wc.forceAppPointDistance;
      body.applyForce(bt::vec(force), bt::vec(at - com));
      // A dynamic body under the wheel receives the opposite force and is kept awake to respond to
      // it.
      if (ground && !ground->isStaticOrKinematicObject()) {
        ground->applyForce(bt::vec(-force), bt::vec(at) - ground->getCenterOfMassPosition());
        ground->activate(true);
      }

      wc.grounded_ = true;
      wc.compression_ = travel > 0 ? std::clamp(x / travel, 0.0f, 1.0f) : 1.0f;
      wc.suspensionLength_ = std::clamp(t - r, 0.0f, travel);
      wc.hit_ = WheelHit{C, n, fwd, side, fs, kappa, alpha, wr->groundCollider};
    }
  }
}

}  // namespace kv
