#include "vehicle/car_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"

using namespace kv;

namespace vehicle {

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

void CarCamera::desired(Vec3& pos, Quat& rot) const {
  const Transform& t = target->transform();
  if (view == View::Hood) {
    pos = t.transformPoint(hoodOffset);
    rot = t.rotation();
    return;
  }
  // Behind the car's heading on the ground plane, looking at its roof.
  Vec3 heading = t.forward();
  heading.y = 0;
  heading = heading.sqrLength() > 1e-6f ? heading.normalized() : Vec3::forward();
  const float dist = view == View::Chase ? chaseDistance : farDistance;
  const float height = view == View::Chase ? chaseHeight : farHeight;
  Vec3 focus = t.position() + Vec3::up() * 1.2f;
  pos = focus - heading * dist + Vec3::up() * (height - 1.2f);
  rot = Quat::lookRotation(focus + heading * 3.0f - pos);
}

void CarCamera::LateUpdate() {
  if (!target) return;
  Vec3 goalPos;
  Quat goalRot;
  desired(goalPos, goalRot);
  Transform& me = transform();
  const float dt = engine().time().deltaTime;
  if (snapNext_ || view == View::Hood) {
    me.setPositionAndRotation(goalPos, goalRot);
    snapNext_ = false;
  } else {
    float kp = 1 - std::exp(-positionSmoothing * dt), kr = 1 - std::exp(-rotationSmoothing * dt);
    me.setPositionAndRotation(lerp(me.position(), goalPos, kp), slerp(me.rotation(), goalRot, kr));
  }
  if (camera_) {
    float speed = 0;
    if (auto* rb = target->GetComponent<Rigidbody>()) speed = rb->velocity().length();
    camera_->fieldOfView = baseFieldOfView + speedFieldOfView * std::clamp(speed / 40.0f, 0.0f, 1.0f);
  }
}

CarCamera& buildCameraRig(Engine& e, const std::string& name) {
  Engine::ConstructionScope scope(e);
  auto& go = e.createObject(name);
  go.AddComponent<Camera>();
  return go.AddComponent<CarCamera>();
}

}  // namespace vehicle
