/*
 * Turns touches on on-screen pedals, arrows and a steering wheel into one TouchInput a frame for
 * the vehicle under the player's control. Each widget eases its own value in its Update;
 * MobileButtons::Update gathers those values and hands them on through feed(). The static steering
 * flags of VehicleController choose between arrows, tilt and wheel, and both layout() and
 * steerInput() test them in the same order. Hiding or disabling the controls feeds an empty input,
 * so that no press outlasts them. buildMobileButtons creates the whole object tree and wires the
 * references.
 */
#include "vehicle/mobile_buttons.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

using namespace kv;

namespace vehicle {

// ---- DrivingButton ----

void DrivingButton::Awake() {
  expose("OnPointerDown", &DrivingButton::OnPointerDown);
  expose("OnPointerUp", &DrivingButton::OnPointerUp);
}

void DrivingButton::Update() {
  // Real time: the buttons answer also while the game is slowed down.
  const float dt = engine().time().unscaledDeltaTime;
  // With a sensitivity of 5 and a 0.02 s frame, input rises by 0.1, so a full press takes ten
  // frames. Letting go falls at the rate of gravity instead.
  input = moveTowards(input, pressing ? 1.0f : 0.0f, dt * (pressing ? sensitivity : gravity));
}

// A button deactivated while held might not get its pointer-up, and would come back still pressed.
void DrivingButton::OnDisable() {
  pressing = false;
  input = 0;
}

// ---- SteeringWheelControl ----

void SteeringWheelControl::Awake() {
  expose("OnPointerDown", &SteeringWheelControl::OnPointerDown);
  expose("OnPointerUp", &SteeringWheelControl::OnPointerUp);
  expose("Rotate", &SteeringWheelControl::Rotate);
}

void SteeringWheelControl::OnPointerDown() {
  pressing = true;
  // The finger that just touched down holds the wheel.
  finger_ = -1;
  // If several touches began in this frame the last one listed wins. If none did, finger_ stays
  // -1.
  for (const Touch& t : engine().input().touches())
    if (t.phase == TouchPhase::Began) finger_ = t.fingerId;
}

// The clamped sum is what is stored, so dragging past the stop builds up nothing: with a maxAngle
// of 120, 110 + 30 gives 120, and turning back 5 gives 115 at once.
void SteeringWheelControl::Rotate(float degrees) { angle = std::clamp(angle + degrees, -maxAngle, maxAngle); }

void SteeringWheelControl::Update() {
  const float dt = engine().time().unscaledDeltaTime;
  if (pressing) {
    // Only the holding finger turns the wheel, so fingers on the pedals don't disturb it. Held
    // still, it keeps its angle.
    for (const Touch& t : engine().input().touches())
      if (t.fingerId == finger_) Rotate(t.deltaPosition.x * dragDegreesPerPixel);
  } else {
    angle = moveTowards(angle, 0, returnSpeed * dt);
  }
  showAngle();
}

void SteeringWheelControl::showAngle() {
  if (auto* mark = rimMark.getIfAlive()) {
    const float a = angle * kDeg2Rad;
    // Angle 0 is the top of the rim and positive angles go clockwise: at 90 the mark sits at
    // (rimRadius, 0).
    mark->anchoredPosition = {rimRadius * std::sin(a), rimRadius * std::cos(a)};
  }
}

void SteeringWheelControl::OnDisable() {
  pressing = false;
  angle = 0;
  showAngle();
}

// ---- MobileButtons ----

void MobileButtons::Awake() {
  expose("HideButtons", &MobileButtons::HideButtons);
  expose("ShowButtons", &MobileButtons::ShowButtons);
  expose("GetVehicle", &MobileButtons::GetVehicle);
  expose("GasDown", &MobileButtons::GasDown);
  expose("GasUp", &MobileButtons::GasUp);
  expose("BrakeDown", &MobileButtons::BrakeDown);
  expose("BrakeUp", &MobileButtons::BrakeUp);
  expose("LeftDown", &MobileButtons::LeftDown);
  expose("LeftUp", &MobileButtons::LeftUp);
  expose("RightDown", &MobileButtons::RightDown);
  expose("RightUp", &MobileButtons::RightUp);
  expose("NitroDown", &MobileButtons::NitroDown);
  expose("NitroUp", &MobileButtons::NitroUp);
  expose("HandbrakeDown", &MobileButtons::HandbrakeDown);
  expose("HandbrakeUp", &MobileButtons::HandbrakeUp);
  GetVehicle();
}

void MobileButtons::press(const Ref<DrivingButton>& b, bool down) {
  if (auto* p = b.getIfAlive()) down ? p->OnPointerDown() : p->OnPointerUp();
}

// Takes the first vehicle found with canControl set; with none, the reference becomes empty.
void MobileButtons::GetVehicle() {
  VehicleController* found = nullptr;
  for (auto* v : engine().findObjectsOfType<VehicleController>())
    if (v->canControl) {
      found = v;
      break;
    }
  // The vehicle being let go gets an empty input, as later feeds no longer reach it.
  if (vehicle_ && vehicle_.getIfAlive() != found) vehicle_->setTouchInput({});
  vehicle_ = Ref<VehicleController>(found);
}

float MobileButtons::steerInput() const {
  if (VehicleController::useAccelerometerForSteering)
    return std::clamp(engine().input().acceleration().x * tiltSensitivity, -1.0f, 1.0f);
  if (VehicleController::useSteeringWheelForSteering) return steeringWheel ? steeringWheel->input() : 0.0f;
  // Both arrows held cancel out; right at 0.8 and left at 0.3 steer 0.5 to the right.
  float l = leftButton ? leftButton->input : 0, r = rightButton ? rightButton->input : 0;
  return r - l;
}

void MobileButtons::HideButtons() {
  shown_ = false;
  if (controls) controls->SetActive(false);
  // Update feeds nothing while hidden, so the last values must be cleared here.
  feed({});
}

void MobileButtons::ShowButtons() {
  shown_ = true;
  if (controls) controls->SetActive(!drivenByKeys_);
  // -1 matches no mode, which forces layout() to set every steering widget again.
  layoutFor_ = -1;
  layout();
}

void MobileButtons::setDrivenByKeys(bool on) {
  if (on == drivenByKeys_) return;
  drivenByKeys_ = on;
  // The flag is kept even while hidden; ShowButtons applies it later.
  if (!shown_) return;
  if (controls) controls->SetActive(!on);
  layoutFor_ = -1;
  layout();
}

void MobileButtons::layout() {
  const int mode = VehicleController::useAccelerometerForSteering ? 1 : VehicleController::useSteeringWheelForSteering ? 2 : 0;
  // Update calls this each frame, so objects are switched only when the mode has changed.
  if (mode == layoutFor_) return;
  layoutFor_ = mode;
  if (leftButton) leftButton->gameObject().SetActive(mode == 0);
  if (rightButton) rightButton->gameObject().SetActive(mode == 0);
  if (steeringWheel) steeringWheel->gameObject().SetActive(mode == 2);
}

void MobileButtons::feed(const TouchInput& t) {
  if (auto* v = vehicle_.getIfAlive()) v->setTouchInput(t);
}

void MobileButtons::Update() {
  // Without a vehicle under control, look again a few times a second.
  rescanIn_ -= engine().time().unscaledDeltaTime;
  // The countdown also runs while a vehicle is held, so losing one after that triggers a search at
  // once, then one every 0.25 s.
  if ((!vehicle_ || !vehicle_->canControl) && rescanIn_ <= 0) {
    GetVehicle();
    rescanIn_ = 0.25f;
  }
  if (!shown_) return;
  layout();
  TouchInput t;
  t.gas = gasButton ? gasButton->input : 0;
  t.brake = brakeButton ? brakeButton->input : 0;
  t.handbrake = handbrakeButton ? handbrakeButton->input : 0;
  // Nitro is on or off, so the eased value switches it halfway.
  t.nitro = nitroButton && nitroButton->input > 0.5f;
  t.steer = steerInput();
  feed(t);
}

void MobileButtons::OnDisable() { feed({}); }

// ---- builder ----

namespace {

template <class T>
T& control(Engine& e, GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
           const std::string& label, Color tint) {
  auto& go = e.createObject(name, &parent);
  go.layer = layers::UI;
  auto& rt = go.AddComponent<RectTransform>();
  // With both anchors on one point, pos is an offset from it and size is the real size. The label
  // below spans its parent instead, so its sizeDelta is zero.
  rt.anchorMin = rt.anchorMax = anchor;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  auto& img = go.AddComponent<Image>();
  img.color = tint;
  img.cornerRadius = std::min(size.x, size.y) * 0.5f;
  auto& textGo = e.createObject("Label", &go);
  textGo.layer = layers::UI;
  auto& trt = textGo.AddComponent<RectTransform>();
  trt.anchorMin = {0, 0};
  trt.anchorMax = {1, 1};
  trt.sizeDelta = {0, 0};
  auto& text = textGo.AddComponent<Text>();
  text.text = label;
  text.fontSize = 26;
  text.bold = true;
  text.alignment = TextAnchor::MiddleCenter;
  return go.AddComponent<T>();
}

}  // namespace

MobileButtons& buildMobileButtons(Engine& e, const std::string& name) {
  Engine::ConstructionScope scope(e);
  auto& root = e.createObject(name);
  root.layer = layers::UI;
  root.AddComponent<Canvas>().sortingOrder = 10;
  auto& rrt = root.AddComponent<RectTransform>();
  rrt.anchorMin = {0, 0};
  rrt.anchorMax = {1, 1};
  rrt.sizeDelta = {0, 0};

  auto& controls = e.createObject("Controls", &root);
  controls.layer = layers::UI;
  auto& crt = controls.AddComponent<RectTransform>();
  crt.anchorMin = {0, 0};
  crt.anchorMax = {1, 1};
  crt.sizeDelta = {0, 0};

  const Color pad{1, 1, 1, 0.35f};
  const Vec2 bottomLeft{0, 0}, bottomRight{1, 0};
  // Sits on the root rather than on Controls, so its Update goes on when Controls is deactivated.
  auto& buttons = root.AddComponent<MobileButtons>();
  buttons.controls = Ref<GameObject>(controls);
  buttons.leftButton = &control<DrivingButton>(e, controls, "Left", bottomLeft, {110, 110}, {150, 150}, "<", pad);
  buttons.rightButton = &control<DrivingButton>(e, controls, "Right", bottomLeft, {290, 110}, {150, 150}, ">", pad);
  buttons.brakeButton = &control<DrivingButton>(e, controls, "Brake", bottomRight, {-300, 110}, {150, 150}, "BRAKE", pad);
  buttons.gasButton = &control<DrivingButton>(e, controls, "Gas", bottomRight, {-115, 130}, {150, 200}, "GAS", pad);
  buttons.nitroButton =
      &control<DrivingButton>(e, controls, "Nitro", bottomRight, {-115, 330}, {120, 120}, "NITRO", {0.3f, 0.7f, 1, 0.5f});
  buttons.handbrakeButton = &control<DrivingButton>(e, controls, "Handbrake", bottomRight, {-300, 290}, {120, 120}, "HAND", pad);
  // Shares the bottom left corner with the arrows; layout() never shows both.
  buttons.steeringWheel =
      &control<SteeringWheelControl>(e, controls, "SteeringWheel", bottomLeft, {210, 210}, {300, 300}, "", pad);
  {
    // A hub and a mark on the rim that goes round as the wheel turns.
    GameObject& wheel = buttons.steeringWheel->gameObject();
    auto disc = [&](const std::string& name, Vec2 size, Color color) -> RectTransform& {
      auto& go = e.createObject(name, &wheel);
      go.layer = layers::UI;
      auto& rt = go.AddComponent<RectTransform>();
      rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
      rt.sizeDelta = size;
      auto& img = go.AddComponent<Image>();
      img.color = color;
      img.cornerRadius = std::min(size.x, size.y) * 0.5f;
      // Touches must reach the wheel's own image beneath.
      img.raycastTarget = false;
      return rt;
    };
    disc("Hub", {70, 70}, {1, 1, 1, 0.5f});
    // The mark's outer edge reaches 120 + 22 = 142, inside the wheel's half width of 150.
    buttons.steeringWheel->rimRadius = 120;
    RectTransform& mark = disc("RimMark", {44, 44}, {1, 0.62f, 0.1f, 0.95f});
    mark.anchoredPosition = {0, buttons.steeringWheel->rimRadius};
    buttons.steeringWheel->rimMark = &mark;
  }
  return buttons;
}

}  // namespace vehicle
