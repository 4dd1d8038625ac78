#pragma once
// How level play recognises and reaches the vehicles, the driving camera rig
// and the on-screen driving buttons of the car-physics package.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "vehicle/car_camera.h"
#include "vehicle/mobile_buttons.h"
#include "vehicle/smart_ai_car.h"
#include "vehicle/vehicle_controller.h"

using VehicleController = vehicle::VehicleController;
using SAICSmartAICar = vehicle::SAICSmartAICar;
using CameraRig = vehicle::CarCamera;
using DrivingButtons = vehicle::MobileButtons;

// The vehicle controller on a collider's root object, or nullptr.
inline VehicleController* vehicleOnRoot(kv::Collider& c) {
  return c.gameObject().root().GetComponent<VehicleController>();
}

// A collider object of the player's vehicle, by its tag.
inline bool isPlayerTagged(const kv::Collider& c) {
  return c.gameObject().CompareTag("Player") || c.gameObject().CompareTag("PlayerCollider");
}

// The scene's driving camera rig, or nullptr.
inline CameraRig* drivingCameraRig(kv::Engine& e) { return e.findObjectOfType<CameraRig>(); }

// The rig's camera component on or off.
inline void setRigCameraEnabled(CameraRig& rig, bool on) {
  if (kv::Camera* cam = rig.camera()) cam->setEnabled(on);
}
