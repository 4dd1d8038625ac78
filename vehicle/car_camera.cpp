#include "vehicle/car_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

using namespace kv;

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;

float wrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

float yawOf(Vec3 dir) { return std::atan2(dir.x, dir.z); }
Vec3 dirOf(float yaw) { return {std::sin(yaw), 0, std::cos(yaw)}; }

// One step of a critically damped spring from x towards goal (exact for a
// constant goal, so it holds at any frame length).
template <class T>
void criticallyDamped(T& x, T& rate, T goal, float omega, float dt) {
  const T offset = x - goal;
  const T c = rate + offset * omega;
  const float decay = std::exp(-omega * dt);
  x = goal + (offset + c * dt) * decay;
  rate = (rate - c * (omega * dt)) * decay;
}

}  // namespace

void CarCamera::Awake() {
  camera_ = gameObject().GetComponent<Camera>();
  if (!camera_) camera_ = &gameObject().AddComponent<Camera>();
  expose("ChangeCamera", &CarCamera::ChangeCamera);
}

void CarCamera::SetTarget(GameObject& vehicle) {
  target = Ref<GameObject>(vehicle);
  snapNext_ = true;
}

void CarCamera::ChangeCamera() {
  view = static_cast<View>((static_cast<int>(view) + 1) % kViewCount);
  snapNext_ = true;
}

void CarCamera::Snap() { snapNext_ = true; }

float CarCamera::headingDegrees() const { return heading_ * kRad2Deg; }

// Where the chase views want to look from: the car's nose, turned towards
// the way it is moving once it moves, led a little into the turn.
float CarCamera::targetHeading() const {
  const Transform& t = target->transform();
  Vec3 nose = t.forward();
  nose.y = 0;
  const float noseYaw = nose.sqrLength() > 1e-6f ? yawOf(nose) : heading_;
  const Rigidbody* rb = target->GetComponent<Rigidbody>();
  if (!rb) return noseYaw;
  Vec3 v = rb->velocity();
  v.y = 0;
  const float speed = v.length();
  float yaw = noseYaw;
  // Forwards only: reversing or sliding backwards keeps the view behind the nose.
  if (speed > 2 && dot(v, nose) > 0) {
    const float share = velocityHeading * std::clamp((speed - 2) / 8, 0.0f, 1.0f);
    yaw = noseYaw + wrapAngle(yawOf(v) - noseYaw) * share;
  }
  const float yawRate = rb->angularVelocity().y;
  const float maxLead = maxTurnLeadDegrees * kDeg2Rad;
  return yaw + std::clamp(yawRate * turnLead, -maxLead, maxLead);
}

void CarCamera::follow(float dt) {
  const Transform& t = target->transform();
  Transform& me = transform();
  if (view == View::Hood) {
    me.setPositionAndRotation(t.transformPoint(hoodOffset), t.rotation());
    snapNext_ = false;
    return;
  }
  const Vec3 roof = t.position() + Vec3::up() * 1.2f;
  const float goal = targetHeading();
  if (snapNext_) {
    heading_ = goal;
    headingRate_ = 0;
    focus_ = roof;
    focusRate_ = {};
    snapNext_ = false;
  } else if (dt > 0) {
    // Follow the goal the short way round.
    heading_ = goal + wrapAngle(heading_ - goal);
    criticallyDamped(heading_, headingRate_, goal, headingFrequency, dt);
    criticallyDamped(focus_, focusRate_, roof, focusFrequency, dt);
    heading_ = wrapAngle(heading_);
  }

  const float dist = view == View::Chase ? chaseDistance : farDistance;
  const float height = view == View::Chase ? chaseHeight : farHeight;
  const Vec3 dir = dirOf(heading_);
  Vec3 pos = focus_ - dir * dist + Vec3::up() * (height - 1.2f);

  // Nothing may come between the camera and the car: pull in in front of it.
  if (auto* physics = engine().findSystem<Physics>()) {
    RaycastHit hit;
    const int notVehicles = kAllLayers & ~(1 << layers::Vehicle);
    if (physics->Linecast(roof, pos, hit, notVehicles)) {
      const Vec3 back = pos - roof;
      const float len = back.length();
      const float keep = std::max(0.0f, hit.distance - obstacleMargin);
      if (len > 1e-4f) pos = roof + back * (keep / len);
    }
  }
  me.setPositionAndRotation(pos, Quat::lookRotation(focus_ + dir * lookAhead - pos));
}

// The field of view widens with the car's speed.
void CarCamera::applyFieldOfView() {
  if (!camera_) return;
  float speed = 0;
  if (auto* rb = target->GetComponent<Rigidbody>()) speed = rb->velocity().length();
  const float own = baseFieldOfView + speedFieldOfView * std::clamp(speed / 40.0f, 0.0f, 1.0f);
  camera_->fieldOfView = std::max(own, minimumFieldOfView);
}

void CarCamera::LateUpdate() {
  if (!target) return;
  follow(engine().time().deltaTime);
  applyFieldOfView();
}

CarCamera& buildCameraRig(Engine& e, const std::string& name) {
  Engine::ConstructionScope scope(e);
  auto& go = e.createObject(name);
  go.AddComponent<Camera>();
  return go.AddComponent<CarCamera>();
}

}  // namespace vehicle
