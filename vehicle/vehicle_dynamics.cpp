/*
 * Drives the car by writing torque, steering angle and friction into its wheel colliders and
 * adding forces to its body. OnEnable registers for physics steps. In each one, drive runs before
 * aids, because aids reads the steering angle that drive has just updated. FixedUpdate only rights
 * an overturned car, and LateUpdate moves the visible wheels to the simulated poses. Commands
 * arrive through input, which must be written before the step that should use them.
 */
#include "vehicle/vehicle_dynamics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

using namespace kv;

namespace vehicle {

namespace {
bool isFront(int i) { return i == VehicleDynamics::FrontLeft || i == VehicleDynamics::FrontRight; }
}  // namespace

void VehicleDynamics::Awake() {
  rb_ = gameObject().GetComponent<Rigidbody>();
  for (int i = 0; i < 4; ++i)
    if (auto* w = wheels[i].getIfAlive()) {
      // The original stiffness is saved because drive overwrites it every step. Scaling the live
      // value instead would compound the grip multipliers.
      baseForwardStiffness_[i] = w->forwardFriction.stiffness;
      baseSideStiffness_[i] = w->sidewaysFriction.stiffness;
    }
  if (runEngineAtAwake) engineRunning_ = true;
}

void VehicleDynamics::OnEnable() { Physics::of(engine()).addStepListener(*this); }

void VehicleDynamics::OnDisable() {
  // The physics system is looked up without assuming it still exists, and a null result skips the
  // removal.
  if (auto* p = engine().findSystem<Physics>()) p->removeStepListener(*this);
  for (auto& w : wheels)
    if (auto* wc = w.getIfAlive()) {
      wc->motorTorque = 0;
      // With no more steps arriving, the last torques would stay in force, so the drive is cleared
      // and all four wheels are left braked.
      wc->brakeTorque = tuning.handbrakeTorque;
    }
  brakeInput_ = throttle_ = 0;
  nitroOn_ = false;
}

void VehicleDynamics::StartEngine() { engineRunning_ = true; }
void VehicleDynamics::KillEngine() { engineRunning_ = false; }

float VehicleDynamics::speed() const {
  if (!rb_) return 0;
  // Signed speed along the nose: negative when rolling backwards, and near zero in a pure sideways
  // slide.
  return dot(rb_->velocity(), transform().forward());
}

int VehicleDynamics::groundedWheels() const {
  int n = 0;
  for (auto& w : wheels)
    if (auto* wc = w.getIfAlive(); wc && wc->isGrounded()) ++n;
  return n;
}

void VehicleDynamics::ResetMotion() {
  // Clears commands, steering and wheel spin but leaves the body's velocity alone; FixedUpdate
  // zeroes that itself before calling here.
  input = {};
  steerAngle_ = steerNow_ = 0;
  reversing_ = false;
  for (auto& w : wheels)
    if (auto* wc = w.getIfAlive()) wc->ResetSpin();
}

float VehicleDynamics::engineForce(float v) const {
  const WheelCollider* w = wheels[RearLeft].getIfAlive();
  const float r = w ? w->radius : 0.35f;
  const float top = nitroOn_ ? tuning.nitroTopSpeed : tuning.topSpeed;
  // Torque over radius gives force at the road. It fades with the square of speed: at half the top
  // speed 75% is left, at top speed nothing. Standing still or rolling backwards gets the full
  // force.
  const float f0 = tuning.motorTorque / r * preset().torque * (nitroOn_ ? tuning.nitroTorque : 1.0f);
  if (v <= 0) return f0;
  float ratio = v / std::max(top, 1.0f);
  return f0 * std::max(0.0f, 1.0f - ratio * ratio);
}

void VehicleDynamics::prePhysicsStep(float h) {
  if (!rb_ || !rb_->isActiveAndEnabled()) return;
  // Forces are not applied to a sleeping body until throttle, brake or steering passes 0.01. The
  // handbrake and nitro alone do not wake it.
  if (rb_->IsSleeping()) {
    // A standing car sleeps until someone drives it.
    const bool idle = input.throttle < 0.01f && input.brake < 0.01f && std::fabs(input.steer) < 0.01f;
    if (idle) return;
    rb_->WakeUp();
  }
  drive(h);
  aids(h, groundedWheels());
}

void VehicleDynamics::drive(float h) {
  const DrivingPreset& P = preset();
  const float vf = speed();
  float thr = clamp01(input.throttle), brk = clamp01(input.brake), hb = clamp01(input.handbrake);
  if (!engineRunning_) thr = 0;

  // Pedals to drive: the brake held near a standstill reverses (unless the
  // handbrake is pulled too), the throttle
  // while rolling backwards brakes, both together at low speed spin the
  // driven rear wheels against braked front ones.
  float drive = thr, brake = brk;
  const bool burnout = thr > 0.5f && brk > 0.5f && std::fabs(vf) < 4;
  reversing_ = false;
  if (!burnout) {
    // Holding the brake thus passes from stopping to reversing: at 5 m/s it brakes, and below 0.8
    // m/s the same pedal becomes negative drive. The engine must be running, otherwise it stays a
    // brake.
    if (brk > 0.05f && thr <= 0.05f && hb < 0.1f && vf < 0.8f && engineRunning_) {
      drive = -brk;
      brake = 0;
      reversing_ = true;
    } else if (thr > 0.05f && vf < -0.8f) {
      // Driving forward waits until the car rolls back slower than 0.8 m/s, so the throttle first
      // stops it.
      drive = 0;
      brake = thr;
    }
  }
  brakeInput_ = brake;
  throttle_ = std::fabs(drive);

  // Must be settled before engineForce, which reads nitroOn_ for both torque and top speed.
  // Reversing and braking do not burn nitro.
  nitroOn_ = input.nitro && nitro_ > 0 && drive > 0 && engineRunning_;
  // The charge is a share from 0 to 1. With nitroSeconds at 4, a full charge lasts 4 seconds of
  // use.
  nitro_ = nitroOn_ ? std::max(0.0f, nitro_ - h / std::max(tuning.nitroSeconds, 0.1f))
                    : std::min(1.0f, nitro_ + h * tuning.nitroRefill);

  float force = 0;
  if (drive > 0) {
    force = engineForce(vf) * drive;
  } else if (drive < 0) {
    // Reverse starts at half the standing force and fades out at reverseSpeed. At half that speed,
    // 0.5 × 0.75 = 0.375 of the standing force remains.
    float ratio = std::min(1.0f, std::fabs(std::min(vf, 0.0f)) / std::max(tuning.reverseSpeed, 1.0f));
    force = -0.5f * engineForce(0) * (-drive) * (1 - ratio * ratio);
  }

  std::array<bool, 4> driven{};
  for (int i = 0; i < 4; ++i) {
    bool front = isFront(i);
    if (burnout && tuning.drive != DriveLayout::FrontWheels) driven[i] = !front;
    else driven[i] = tuning.drive == DriveLayout::AllWheels || (front == (tuning.drive == DriveLayout::FrontWheels));
  }
  // Counts wheels by layout, not by presence, so a missing wheel's share of the force is lost
  // rather than moved to the others.
  const int nDriven = static_cast<int>(std::count(driven.begin(), driven.end(), true));

  // Steering, with less lock at speed.
  const float atSpeed = clamp01(std::fabs(vf) / std::max(tuning.topSpeed, 1.0f));
  // With steerAtSpeed 0.35 at half the top speed, the lock is 1 - 0.65 × 0.5 = 0.675 of
  // maxSteerAngle.
  const float lock = tuning.maxSteerAngle * (1.0f + (P.steerAtSpeed - 1.0f) * atSpeed);
  // The wheels turn at a limited rate, so a sudden full input takes several steps to arrive.
  steerAngle_ = moveTowards(steerAngle_, std::clamp(input.steer, -1.0f, 1.0f) * lock, tuning.steerSpeed * h);
  steerNow_ = tuning.maxSteerAngle > 0 ? steerAngle_ / tuning.maxSteerAngle : 0;

  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = wheels[i].getIfAlive();
    if (!w) continue;
    const bool front = isFront(i);
    WheelHit hit;
    const bool grounded = w->GetGroundHit(hit);
    const float r = std::max(w->radius, 0.05f);

    // Drive torque, cut by traction control while the wheel spins.
    float torque = driven[i] && nDriven > 0 ? force * r / static_cast<float>(nDriven) : 0;
    // Slip with the same sign as the torque means the wheel outruns the road. The factor falls
    // from 1 to 0.2 in about 0.13 s and recovers in twice that time, which keeps the torque from
    // switching abruptly. A burnout bypasses it, since there the spin is wanted.
    const bool tc = P.tractionControl && !burnout;
    if (tc && grounded && torque != 0 && hit.forwardSlip * torque > 0 &&
        std::fabs(hit.forwardSlip) > 0.25f)
      tcFactor_[i] = std::max(0.2f, tcFactor_[i] - 6 * h);
    else
      tcFactor_[i] = std::min(1.0f, tcFactor_[i] + 3 * h);
    w->motorTorque = torque * (tc ? tcFactor_[i] : 1.0f);

    // Brakes (front-biased), eased off by ABS while the wheel locks.
    float b = brake * tuning.brakeTorque * (front ? 1.15f : 0.85f);
    // Front wheels get double brake torque to hold the car, while the rear ones are released to
    // spin.
    if (burnout) b = front ? brk * tuning.brakeTorque * 2 : 0;
    if (P.abs && !burnout && grounded && b > 0 && hit.forwardSlip < -0.2f)
      absFactor_[i] = std::max(0.15f, absFactor_[i] - 8 * h);
    else
      absFactor_[i] = std::min(1.0f, absFactor_[i] + 4 * h);
    // The factor keeps recovering even when it is not applied, so the next braking does not start
    // with an old reduction.
    if (P.abs && !burnout) b *= absFactor_[i];
    // Added after the ABS scaling, so the handbrake can still lock the rear wheels.
    if (!front) b += hb * tuning.handbrakeTorque;
    // Engine braking and rolling resistance when coasting.
    if (drive == 0 && brake == 0 && driven[i]) b += 0.03f * tuning.motorTorque / std::max(nDriven, 1);
    w->brakeTorque = b;

    if (front) w->steerAngle = steerAngle_;

    const float grip = tuning.grip * (front ? P.frontGrip : P.rearGrip);
    w->forwardFriction.stiffness = baseForwardStiffness_[i] * grip;
    // Only sideways grip of the rear wheels is cut, which lets the tail swing out while forward
    // grip stays.
    const float handbrakeGrip = !front && hb > 0.1f ? P.handbrakeGrip : 1.0f;
    w->sidewaysFriction.stiffness = baseSideStiffness_[i] * grip * handbrakeGrip;
  }
}

void VehicleDynamics::aids(float h, int grounded) {
  (void)h;
  const DrivingPreset& P = preset();
  Rigidbody& rb = *rb_;
  const Transform& t = transform();
  const Vec3 up = t.up(), fwd = t.forward(), right = t.right();
  const Vec3 v = rb.velocity();
  const Vec3 w = rb.angularVelocity();
  const float m = rb.mass();
  const float speed2 = v.sqrLength();

  // Drag grows with the square of speed and acts in the air too. The threshold avoids normalizing
  // a near-zero velocity.
  if (speed2 > 0.01f) rb.AddForce(v.normalized() * (-tuning.airDrag * speed2));

  if (grounded > 0) {
    // Presses along the car's own up axis, so on a banked road it pushes into the surface.
    if (speed2 > 0.01f) rb.AddForce(up * (-tuning.downforce * speed2));

    // Anti-roll bars: the more compressed side of an axle lifts, the other is held down.
    for (int axle = 0; axle < 2; ++axle) {
      WheelCollider* l = wheels[axle * 2].getIfAlive();
      WheelCollider* r = wheels[axle * 2 + 1].getIfAlive();
      if (!l || !r) continue;
      float f = tuning.antiRoll * P.antiRoll * (l->compression() - r->compression()) * l->suspensionDistance;
      Vec3 pl, pr;
      Quat q;
      l->GetWorldPose(pl, q);
      r->GetWorldPose(pr, q);
      if (l->isGrounded()) rb.AddForceAtPosition(up * -f, pl);
      if (r->isGrounded()) rb.AddForceAtPosition(up * f, pr);
    }
  }

  const float vf = dot(v, fwd);
  const bool handbrake = input.handbrake > 0.1f;
  // A pulled handbrake switches both aids off, as they would fight the slide it is meant to start.
  if (grounded >= 2 && !handbrake) {
    // Stability: damp the yaw rate beyond what the steered wheels ask for.
    WheelCollider* fl = wheels[FrontLeft].getIfAlive();
    WheelCollider* rl = wheels[RearLeft].getIfAlive();
    float wheelbase = 2.6f;
    // Measured along the heading, so steering or track width does not distort it. The 2.6 default
    // serves when either left wheel is missing.
    if (fl && rl) wheelbase = std::max(1.0f, std::fabs(dot(fl->transform().position() - rl->transform().position(), fwd)));
    // The steered turn, but no tighter than the tyres can hold (about μ·g / v).
    float wanted = vf * std::tan(steerAngle_ * kDeg2Rad) / wheelbase;
    // At 20 m/s with grip multipliers of 1 the limit is 8.83 / 20, about 0.44 rad/s. Without it,
    // full lock at speed would ask for a turn the tyres cannot follow, and the damping would push
    // towards it.
    const float gripLimit = 0.9f * 9.81f * tuning.grip * P.frontGrip / std::max(std::fabs(vf), 1.0f);
    wanted = std::clamp(wanted, -gripLimit, gripLimit);
    const float yaw = dot(w, up);
    const float excess = yaw - wanted;
    const float yawInertia = m * 1.8f;
    // Mass scales the torque so that heavy and light cars respond alike. Below 3 m/s it stays off.
    if (P.stability > 0 && std::fabs(vf) > 3 && excess != 0) rb.AddTorque(up * (-excess * yawInertia * 4.0f * P.stability));
    // Steering helper: turn part of the sideways slide into the heading.
    if (P.steerHelper > 0 && std::fabs(vf) > 2 && grounded >= 3) {
      const float lateral = dot(v, right);
      // A 5 m/s slide with steerHelper 0.4 is slowed by 5 × 1.5 × 0.4 = 3 m/s².
      rb.AddForce(right * (-lateral * m * 1.5f * P.steerHelper));
    }
  }

  if (grounded == 0 && P.airControl > 0) {
    // In the air: level the car and let the steering turn it a little.
    const Vec3 worldUp = Vec3::up();
    // Removes the spin about the vertical, so the damping slows pitch and roll but leaves yaw to
    // the steering.
    const Vec3 tilt = w - worldUp * dot(w, worldUp);
    const float inertia = m * 1.5f;
    Vec3 torque = (cross(up, worldUp) * 6.0f - tilt * 2.0f) * (inertia * P.airControl);
    torque += worldUp * (std::clamp(input.steer, -1.0f, 1.0f) * inertia * 2.0f * P.airControl);
    rb.AddTorque(torque);
  }
}

void VehicleDynamics::FixedUpdate() {
  if (!rb_ || preset().airControl <= 0) return;
  const float dt = engine().time().deltaTime;
  // The up axis has tipped more than about 72° from vertical.
  const bool overturned = dot(transform().up(), Vec3::up()) < 0.3f;
  // The time must be unbroken: moving at 2 m/s or more, or having two wheels down, restarts the
  // count.
  if (overturned && rb_->velocity().length() < 2.0f && groundedWheels() < 2) upsideDownTime_ += dt;
  else upsideDownTime_ = 0;
  if (upsideDownTime_ < selfRightSeconds) return;
  upsideDownTime_ = 0;
  Transform& t = transform();
  // Lifted 1.5 m to clear the ground and set level, keeping just the yaw so the car still faces
  // the same way.
  t.setPositionAndRotation(t.position() + Vec3::up() * 1.5f, Quat::angleAxis(t.rotation().yawDegrees(), Vec3::up()));
  rb_->setVelocity({});
  rb_->setAngularVelocity({});
  ResetMotion();
}

void VehicleDynamics::LateUpdate() {
  // Runs after the frame's updates, so the models show the wheels' current suspension travel,
  // steering and spin.
  for (int i = 0; i < 4; ++i) {
    WheelCollider* w = wheels[i].getIfAlive();
    GameObject* model = wheelModels[i].getIfAlive();
    if (!w || !model) continue;
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    model->transform().setPositionAndRotation(p, q);
  }
}

}  // namespace vehicle
