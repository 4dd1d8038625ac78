#pragma once
// A stunt ramp: a two-second lockout after each trigger, an optional take-over
// of one of several vehicles placed on the course, and an optional win mark.
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/play/player_vehicle.h"

class RampController : public kv::Component {
 public:
  kv::Ref<kv::GameObject> camera;       // not used
  kv::Ref<kv::Component> smooth;        // not used
  bool isCameraSwitched = false;        // the lockout
  kv::Ref<kv::GameObject> Target;       // the vehicle last taken over here
  bool isVehicleSwitcher = false;
  kv::List<kv::Ref<VehicleController>> currentCarController;
  kv::Ref<kv::GameObject> Particles;
  bool isFinishPoint = false;

  static constexpr float kLockoutSeconds = 2;

  RampController();
  void OnTriggerEnter(kv::Collider& other) override;
  void SwitchCamera(kv::Collider* other);
  void ResetCamera();
};

// A secondary volume of a ramp.
class RampTrigger : public kv::Component {
 public:
  kv::Ref<RampController> ramp;
  void OnTriggerEnter(kv::Collider& other) override;
};
