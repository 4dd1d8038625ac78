#include "game/effects/wheel_skidmarks.h"

#include <cmath>

using namespace kv;

SAICSkidmarks* findSkidmarks(Engine& engine) {
  SAICSkidmarks* found = engine.findObjectOfType<SAICSkidmarks>();
  if (!found)
    engine.log().warning(
        "No skidmarks object found. Skidmarks will not be drawn. Add an object with a SAICSkidmarks component "
        "(and a mesh filter and renderer) to the scene.");
  return found;
}

std::int32_t slipSkidmarkStep(SAICSkidmarks& marks, const WheelCollider& wheel, const Rigidbody* body,
                              float startSlipValue, std::int32_t lastSkidmark, float& slipSideways,
                              float& slipForward, float dt) {
  WheelHit hit;
  if (!wheel.GetGroundHit(hit)) {
    // In the air: no slip to speak of, and the streak ends here rather than
    // hanging on at the last ground contact.
    slipSideways = slipForward = 0;
    return -1;
  }
  slipSideways = std::fabs(hit.sidewaysSlip);
  slipForward = std::fabs(hit.forwardSlip);
  const Vec3 velocity = body ? body->velocity() : Vec3{};
  if ((slipForward > 0.5f || slipSideways > startSlipValue) && velocity.length() > 1.0f)
    return marks.AddSkidMark(hit.point + velocity * (2 * dt), hit.normal, slipForward / 2.5f + slipSideways * 0.5f,
                             lastSkidmark);
  return -1;
}

// ---- SAICWheelCollider ----

void SAICWheelCollider::Start() {
  wheelCollider = gameObject().GetComponent<WheelCollider>();
  if (carController) carRigid = carController->rigid;
  if (!carRigid && wheelCollider) carRigid = wheelCollider->attachedRigidbody();
  skidmarks = findSkidmarks(engine());
}

void SAICWheelCollider::FixedUpdate() {
  if (!skidmarks || !wheelCollider) return;
  lastSkidmark = slipSkidmarkStep(*skidmarks, *wheelCollider, carRigid.getIfAlive(), startSlipValue, lastSkidmark,
                                  wheelSlipAmountSideways, wheelSlipAmountForward, engine().time().deltaTime);
}

// ---- SAICWheelSkidmarks ----

void SAICWheelSkidmarks::Start() {
  wheel_col = gameObject().GetComponent<WheelCollider>();
  if (vehicle) vehicleRigid = vehicle->GetComponent<Rigidbody>();
  skidmarks = findSkidmarks(engine());
}

void SAICWheelSkidmarks::FixedUpdate() {
  if (!skidmarks || !wheel_col) return;
  lastSkidmark = slipSkidmarkStep(*skidmarks, *wheel_col, vehicleRigid.getIfAlive(), startSlipValue, lastSkidmark,
                                  wheelSlipAmountSideways, wheelSlipAmountForward, engine().time().deltaTime);
}

// ---- CustomSkidMarks ----

void CustomSkidMarks::Start() {
  wheelCollider = gameObject().GetComponent<WheelCollider>();
  skidmarks = findSkidmarks(engine());
}

void CustomSkidMarks::FixedUpdate() {
  if (!skidmarks || !wheelCollider) return;
  WheelHit hit;
  if (!wheelCollider->GetGroundHit(hit)) {
    lastSkidmark = -1;  // in the air: the streak ends
    return;
  }
  // The measured slips are discarded: this wheel always marks.
  wheelSlipAmountSideways = 1;
  wheelSlipAmountForward = 1;
  // Lead the contact along the wheel's motion by two steps, as the
  // slip-driven wheels do, so the mark lands under the tyre when drawn.
  const Rigidbody* body = wheelCollider->attachedRigidbody();
  const Vec3 velocity = body ? body->velocity() : Vec3{};
  const Vec3 p = hit.point + velocity * (2 * engine().time().deltaTime);
  lastSkidmark = skidmarks->AddSkidMark(p, hit.normal, wheelSlipAmountForward / 2.5f + wheelSlipAmountSideways * 0.5f,
                                        lastSkidmark);
}
