#pragma once
// The on-screen driving controls: left, right, gas, brake, nitro and
// handbrake buttons and an on-screen steering wheel, feeding the vehicle
// that the player controls. Steering comes from the left/right buttons, the
// device tilt or the wheel, as the controller's two steering switches say.
//
// A UI control drives a button through its operations by name:
// "OnPointerDown" when pressed, "OnPointerUp" when released (the buttons
// component also offers "GasDown", "GasUp", "BrakeDown", … for each button).
#include "engine/ui/ui.h"
#include "vehicle/vehicle_controller.h"

namespace vehicle {

class DrivingButton : public kv::Component {
 public:
  float input = 0;        // 0 … 1, eases towards pressed or released
  bool pressing = false;
  float sensitivity = 8;  // per second, rising
  float gravity = 10;     // per second, falling

  void OnPointerDown() { pressing = true; }
  void OnPointerUp() { pressing = false; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
};

class SteeringWheelControl : public kv::Component {
 public:
  float angle = 0;                 // degrees, positive clockwise (right)
  float maxAngle = 270;
  float returnSpeed = 540;         // degrees per second back to centre when let go
  float dragDegreesPerPixel = 0.6f;
  bool pressing = false;
  // The mark on the rim that shows the wheel turned (the top at angle 0).
  kv::Ref<kv::RectTransform> rimMark;
  float rimRadius = 120;
  float input() const { return maxAngle > 0 ? angle / maxAngle : 0; }  // −1 … 1

  void OnPointerDown();
  void OnPointerUp() { pressing = false; }
  void Rotate(float degrees);  // a drag by the frontend

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  void showAngle();
  int finger_ = -1;
};

class MobileButtons : public kv::Component {
 public:
  kv::Ref<DrivingButton> gasButton, brakeButton, leftButton, rightButton, nitroButton, handbrakeButton;
  kv::Ref<SteeringWheelControl> steeringWheel;
  kv::Ref<kv::GameObject> controls;  // parent of every driving control
  float tiltSensitivity = 1.6f;      // steer per unit of sideways tilt

  VehicleController* vehicle() const { return vehicle_.getIfAlive(); }
  bool buttonsShown() const { return shown_; }

  void HideButtons();  // hides every driving control
  void ShowButtons();  // shows the controls of the current steering switch
  // While the player drives with keys or a controller the controls are not
  // drawn (shown or hidden as above, they come back when this is cleared).
  void setDrivenByKeys(bool on);
  bool drivenByKeys() const { return drivenByKeys_; }
  void GetVehicle();   // re-scans the scene for the vehicle under control
  float steerInput() const;

  void GasDown() { press(gasButton, true); }
  void GasUp() { press(gasButton, false); }
  void BrakeDown() { press(brakeButton, true); }
  void BrakeUp() { press(brakeButton, false); }
  void LeftDown() { press(leftButton, true); }
  void LeftUp() { press(leftButton, false); }
  void RightDown() { press(rightButton, true); }
  void RightUp() { press(rightButton, false); }
  void NitroDown() { press(nitroButton, true); }
  void NitroUp() { press(nitroButton, false); }
  void HandbrakeDown() { press(handbrakeButton, true); }
  void HandbrakeUp() { press(handbrakeButton, false); }

  void Awake() override;
  void Update() override;
  void OnDisable() override;

 private:
  static void press(const kv::Ref<DrivingButton>& b, bool down);
  void layout();
  void feed(const TouchInput& t);
  kv::Ref<VehicleController> vehicle_;
  bool shown_ = true;
  bool drivenByKeys_ = false;
  int layoutFor_ = -1;
  float rescanIn_ = 0;
};

// A canvas with the driving controls laid out for landscape play.
MobileButtons& buildMobileButtons(kv::Engine& engine, const std::string& name = "DrivingControls");

}  // namespace vehicle
