/*
 * Turns input into angular velocity, velocity into two angles, and the angles into a camera
 * position on a sphere around the target. Update handles the keys and the automatic rotation;
 * LateUpdate adds touch drags, applies the velocity and then fades it. Both feed velocityX, so
 * automatic rotation and drags share one momentum.
 */
#include "game/garage/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"

namespace {
float lerpTowardsZero(float v, float t) { return v + (0 - v) * std::clamp(t, 0.0f, 1.0f); }
}  // namespace

void OrbitCamera::Start() {
  rkeyActive = autoRotateOn;
  autoRotateValue = 1;
  // Starts the angles from the rotation set in the scene: a forward of (1, 0, 0) gives a yaw of 90
  // and a pitch of 0. The clamp keeps rounding from pushing asin out of its domain.
  const kv::Vec3 f = transform().rotation() * kv::Vec3::forward();
  rotationYAxis = std::atan2(f.x, f.z) * kv::kRad2Deg;
  rotationXAxis = -std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kv::kRad2Deg;
  originalAutoRotateSpeed = autoRotateSpeed;
  if (auto* body = gameObject().GetComponent<kv::Rigidbody>()) body->setFreezeRotation(true);
}

void OrbitCamera::Update() {
  const kv::Input& in = engine().input();
  if (autoRotateOn) velocityX += autoRotateSpeed * autoRotateValue * engine().time().deltaTime;
  if (in.GetKeyUp(kv::Key::R)) {
    autoRotateOn = !autoRotateOn;
    rkeyActive = autoRotateOn;
  }
  if (in.GetKeyDown(kv::Key::LeftShift) && !faster) {
    faster = true;
    autoRotateOn = true;
    autoRotateSpeed = autoRotateSpeedFast;
  }
  if (in.GetKeyUp(kv::Key::LeftShift) && faster) {
    faster = false;
    autoRotateSpeed = originalAutoRotateSpeed;
    // rkeyActive holds the state chosen at start or with R, so releasing Shift stops a rotation
    // that only Shift had started.
    if (!rkeyActive) autoRotateOn = false;
  }
  autoRotateValue = autoRotateReverse ? -1.0f : 1.0f;
}

void OrbitCamera::LateUpdate() {
  if (!target) {
    // Reported once per spell without a target, not every frame.
    if (!reportedNoTarget_) engine().log().warning("Orbit Camera - No Target Set");
    reportedNoTarget_ = true;
    return;
  }
  reportedNoTarget_ = false;
  const kv::Input& in = engine().input();
  if (in.touchCount() > 0) {
    const kv::Vec2 d = in.touches().front().deltaPosition;
    velocityX += speed * xSpeed * d.x * 0.02f;
    velocityY += ySpeed * d.y * 0.02f;
  }
  rotationYAxis += velocityX;
  rotationXAxis -= velocityY;
  rotationXAxis = ClampAngle(rotationXAxis, yMinLimit, yMaxLimit);
  const kv::Quat rotation = kv::Quat::euler(rotationXAxis, rotationYAxis, 0);

  distance = std::clamp(distance - in.mouseWheel() * 5, distanceMin, distanceMax);
  const kv::Vec3 centre = target->transform().position();
  if (collision) {
    kv::RaycastHit hit;
    if (kv::Physics::of(engine()).Linecast(centre, transform().position(), hit)) distance -= hit.distance;
  }
  transform().setRotation(rotation);
  // The offset lies straight behind the centre; turning it by the camera's own rotation keeps the
  // target in the middle of the view.
  transform().setPosition(rotation * kv::Vec3{0, 0, -distance} + centre);

  // Sheds a share of the velocity per frame: with smoothTime 2 and a 0.02 s frame, t is 0.04 and a
  // velocity of 10 drops to 9.6.
  const float t = engine().time().deltaTime * smoothTime;
  velocityX = lerpTowardsZero(velocityX, t);
  velocityY = lerpTowardsZero(velocityY, t);
}

float OrbitCamera::ClampAngle(float angle, float min, float max) {
  // Adds or removes one turn before the limits apply: 370 becomes 10.
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return std::clamp(angle, min, max);
}
