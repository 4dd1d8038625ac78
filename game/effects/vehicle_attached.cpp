/*
 * Polls vehicle state and writes it to scene objects: brake input drives the lamps on physics
 * steps, the two steering buttons drive animator booleans each frame, and a wheel's rotation is
 * copied on physics steps. Start looks up the vehicle and the buttons.
 */
#include "game/effects/vehicle_attached.h"

using namespace kv;

// ---- LightsController ----

void LightsController::Start() {
  carController = gameObject().GetComponentInParent<vehicle::VehicleDynamics>();
  // Forces lamps and isLightOn to agree, whatever state the scene was saved in.
  setLights(false);
}

void LightsController::FixedUpdate() {
  if (!carController) return;
  const float brake = carController->brakeInput();
  // Comparing with isLightOn limits the work to changes: a brake held at 0.2 for many steps calls
  // setLights once.
  if (brake > 0 && !isLightOn)
    setLights(true);
  else if (brake == 0 && isLightOn)
    setLights(false);
}

void LightsController::setLights(bool on) {
  for (auto& light : Lights)
    if (light) light->SetActive(on);
  isLightOn = on;
}

// ---- LeftRightAnimation ----

void LeftRightAnimation::Start() {
  if (!animPlayer) animPlayer = gameObject().GetComponent<Animator>();
  mobileButtons = engine().findObjectOfType<vehicle::MobileButtons>(true);
  if (mobileButtons) {
    left = mobileButtons->leftButton;
    right = mobileButtons->rightButton;
  }
}

// Clears all three booleans first, so one pose replaces another. The name passed must be one of
// the three.
void LeftRightAnimation::show(const char* pose) {
  animPlayer->SetBool("ideal", false);
  animPlayer->SetBool("rightturn", false);
  animPlayer->SetBool("leftturn", false);
  animPlayer->SetBool(pose, true);
}

void LeftRightAnimation::Update() {
  if (!animPlayer) return;
  const float l = left ? left->input : 0;
  const float r = right ? right->input : 0;
  // Left wins when both buttons are held.
  if (l > 0)
    show("leftturn");
  else if (r > 0)
    show("rightturn");
  if (l == 0 && r == 0) show("ideal");
}

// ---- WaterWheel ----

void WaterWheel::FixedUpdate() {
  if (WheelTransform) transform().setLocalRotation(WheelTransform->transform().localRotation());
}
