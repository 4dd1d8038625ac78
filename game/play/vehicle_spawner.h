#pragma once
// Puts the player's chosen vehicle at the level's start marker, switches the
// player into vehicles placed on the course, and resets the vehicle to the
// last reset point (after a fall, or on a revive).
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/animation.h"
#include "engine/ui/ui.h"
#include "game/play/follow_target.h"
#include "game/play/player_vehicle.h"

class VehicleSpawner : public kv::Component {
 public:
  kv::List<kv::Prefab> selectableVehicles;  // templates, in the profile's CarsList order
  std::int32_t selectedCarIndex = 0;
  std::int32_t selectedBehaviorIndex = 0;
  kv::Ref<kv::GameObject> lastPosition;  // not used
  kv::Ref<FollowTarget> PlayerFollower;
  kv::Ref<kv::GameObject> PauseMenu;
  static inline kv::Ref<VehicleSpawner> instance;
  kv::Ref<kv::GameObject> player;
  std::int32_t countAd = 0;
  kv::Ref<kv::Animator> resetAnim;
  kv::Ref<kv::Text> reviveText;

  static constexpr float kResetFlagSeconds = 0.1f;
  static constexpr float kResetHeight = 3;
  static constexpr float kTakeOverSpeedFactor = 1.2f;

  VehicleSpawner();
  void Awake() override;
  void Start() override;

  void Spawn();
  void switchVehicle(VehicleController& newCar);
  void ResetCar();
  void showResetInfo();
  void isReset();
  void PauseGame();
  void RestartScene();
  void Quit();
  void SelectVehicle(int index);
  void SelectBehavior(int index);
  void InitBehavior();
};

// A trigger volume that puts the player into a vehicle placed on the course.
class VehicleSwitcher : public kv::Component {
 public:
  kv::Ref<VehicleController> currentCarController;
  kv::Ref<kv::GameObject> Particles;

  void OnTriggerEnter(kv::Collider& other) override;
};

// Marks the free-drive course's vehicle area; it has no behaviour.
class FreeModeVehicleCreater : public kv::Component {};
