/*
 * Start takes the vehicle number from the profile and Spawn creates that car at the start place.
 * From then on player names the driven car, and switchVehicle moves that role, with the camera and
 * the speed, to a car already on the course. Spawn also gives CheckPointController its first reset
 * point, which ResetCar reads later. ResetCar moves the camera rig's target, which Spawn and
 * switchVehicle keep set to the driven car.
 */
#include "game/play/vehicle_spawner.h"

#include "engine/physics/rigidbody.h"
#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/play/check_point.h"
#include "game/play/levels_manager.h"
#include "game/state/mconstants.h"
#include "game/state/player_data_controller.h"

VehicleSpawner::VehicleSpawner() {
  expose("Spawn", &VehicleSpawner::Spawn);
  expose("ResetCar", &VehicleSpawner::ResetCar);
  expose("showResetInfo", &VehicleSpawner::showResetInfo);
  expose("isReset", &VehicleSpawner::isReset);
  expose("PauseGame", &VehicleSpawner::PauseGame);
  expose("RestartScene", &VehicleSpawner::RestartScene);
  expose("Quit", &VehicleSpawner::Quit);
  expose("SelectVehicle", &VehicleSpawner::SelectVehicle);
  expose("SelectBehavior", &VehicleSpawner::SelectBehavior);
  expose("InitBehavior", &VehicleSpawner::InitBehavior);
}

void VehicleSpawner::Awake() { instance = this; }

void VehicleSpawner::Start() {
  // The profile counts vehicles from 1 and the template list from 0, so vehicle 3 becomes index 2.
  // Without a profile the index keeps its present value.
  if (PlayerDataController::Instance)
    selectedCarIndex = PlayerDataController::Instance->playerData.CurrentSelectedVehicle - 1;
  VehicleController::SetBehavior(vehicle::kRacingPreset);
  if (reviveText) reviveText->text.clear();
  Spawn();
  if (AdsManager::instance) {
    AdsManager::instance->RemoveBanner();
    AdsManager::instance->RequestInterstitial();
  }
}

namespace {
// Keeps just the turn about the vertical axis, so a tilted marker still gives an upright car.
// Dropping x and z shortens the quaternion, hence the normalizing.
kv::Quat levelled(kv::Quat q) { return kv::Quat{0, q.y, 0, q.w}.normalized(); }
}  // namespace

// Later sources of the start place override earlier ones: the career marker, then the free-drive
// or mega marker, then a controllable vehicle already in the scene. The camera rig's place is the
// last resort.
void VehicleSpawner::Spawn() {
  std::vector<VehicleController*> vehicles = engine().findObjectsOfType<VehicleController>();
  LevelsManager* levels = LevelsManager::instance.getIfAlive();
  CheckPointController* checkpoints = CheckPointController::instance.getIfAlive();

  kv::Vec3 position{};
  kv::Quat rotation{};
  if (levels) {
    Level& career = levels->careerLevel();
    if (kv::GameObject* marker = career.LastKnownPosition.getIfAlive()) {
      position = marker->transform().position();
      rotation = marker->transform().rotation();
      if (checkpoints) checkpoints->resetPoint = marker;
      // Switched off, not destroyed, because ResetCar still reads its transform as the reset
      // point.
      marker->SetActive(false);
    }
    if (MConstants::CurrentGameMode == GAME_MODES::FREE) {
      if (kv::GameObject* spawn = levels->freeModeSpawnPoint.getIfAlive()) {
        position = spawn->transform().position();
        rotation = spawn->transform().rotation();
        if (checkpoints) checkpoints->resetPoint = spawn;
      }
    } else if (MConstants::CurrentGameMode == GAME_MODES::MEGA) {
      Level& mega = levelAt(levels->MegaLevels, MConstants::CurrentLevelNumber, "MegaLevels");
      if (kv::GameObject* marker = mega.LastKnownPosition.getIfAlive()) {
        position = marker->transform().position();
        rotation = marker->transform().rotation();
        // Resets before the first checkpoint return here, not to the career
        // course's start, which lies on a course that is switched off.
        if (checkpoints) checkpoints->resetPoint = marker;
        marker->SetActive(false);
      }
    }
  }
  for (VehicleController* v : vehicles)
    if (v->canControl) {
      position = v->transform().position();
      rotation = v->transform().rotation();
      break;
    }
  CameraRig* rig = drivingCameraRig(engine());
  // The origin stands for no place found, so a start exactly at 0, 0, 0 is also replaced by the
  // rig's place.
  if (position == kv::Vec3{} && rig) {
    position = rig->transform().position();
    rotation = rig->transform().rotation();
  }
  // Runs before the new car is created, so the new car cannot be caught by it. Vehicles with
  // canControl off stay on the course.
  for (VehicleController* v : vehicles)
    if (v->canControl) engine().destroy(v->gameObject());

  if (selectableVehicles.empty()) {
    engine().log().error("VehicleSpawner: no vehicle templates");
    return;
  }
  // A local copy, so falling back to the first template leaves selectedCarIndex as it was.
  int index = selectedCarIndex;
  if (index < 0 || index >= selectableVehicles.Length()) {
    // A profile naming a vehicle the scene does not have still gets a car.
    engine().log().error("VehicleSpawner: no vehicle template " + std::to_string(index + 1) + " (there are " +
                         std::to_string(selectableVehicles.size()) + "); spawning the first");
    index = 0;
  }
  kv::GameObject* spawned =
      engine().instantiate(selectableVehicles[index], position + kv::Vec3{0, 1, 0}, levelled(rotation));
  if (!spawned) return;
  if (PlayerFollower) {
    PlayerFollower->target = spawned;
    PlayerFollower->setEnabled(true);
  }
  if (auto* controller = spawned->GetComponent<VehicleController>()) controller->canControl = true;
  if (rig) rig->SetTarget(*spawned);
  player = spawned;
}

// The old car's velocity is read while that car is still active and given to the new one times
// kTakeOverSpeedFactor, so 20 becomes 24 in the same direction. With no current player, or no
// rigidbody on it, the new car starts from rest.
void VehicleSpawner::switchVehicle(VehicleController& newCar) {
  if (player == &newCar.gameObject()) return;  // already driving it
  kv::Vec3 velocity{};
  if (player)
    if (auto* body = player->GetComponent<kv::Rigidbody>()) velocity = body->velocity();
  kv::GameObject& car = newCar.gameObject();
  if (PlayerFollower) {
    PlayerFollower->target = &car;
    PlayerFollower->setEnabled(true);
  }
  newCar.canControl = true;
  // vehicleOnRoot looks for the controller on a collider's root object, so the car has to be its
  // own root for ramps and switchers to recognise it.
  car.setParent(nullptr);
  if (CameraRig* rig = drivingCameraRig(engine())) {
    rig->ChangeCamera();
    rig->SetTarget(car);
  }
  if (player) player->SetActive(false);
  car.SetActive(true);
  newCar.StartEngine();
  if (auto* body = car.GetComponent<kv::Rigidbody>()) body->setVelocity(velocity * kTakeOverSpeedFactor);
  // Changed after the old car has been switched off, since player still had to name that car until
  // then.
  player = &car;
  car.setParent(nullptr);
  if (auto* buttons = engine().findObjectOfType<DrivingButtons>()) buttons->GetVehicle();
}

void VehicleSpawner::ResetCar() {
  VehicleController::isResetting = true;
  // Scheduled before the early return below, so the flag drops again after 0.1 seconds even when
  // there is no car or reset point.
  InvokeOnFixedStep("isReset", kResetFlagSeconds);
  CameraRig* rig = drivingCameraRig(engine());
  kv::GameObject* car = rig ? rig->target.getIfAlive() : nullptr;
  CheckPointController* checkpoints = CheckPointController::instance.getIfAlive();
  kv::GameObject* point = checkpoints ? checkpoints->resetPoint.getIfAlive() : nullptr;
  // Leaving here also keeps countAd and the reset prompt unchanged.
  if (!point || !car) return;
  if (auto* body = car->GetComponent<kv::Rigidbody>()) {
    // Without this the car would carry the speed and spin of its fall to the reset point.
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  // The point's full rotation is used here, tilt included, unlike in Spawn, which levels it.
  car->transform().setRotation(point->transform().rotation());
  car->transform().setPosition(point->transform().position() + kv::Vec3{0, kResetHeight, 0});
  // A trailer is turned back in line with the car, or it would keep the angle it had before the
  // reset.
  if (kv::GameObject* trailer = car->find("Trailer")) {
    trailer->transform().setLocalRotation(kv::Quat::identity());
    if (auto* body = trailer->GetComponent<kv::Rigidbody>()) body->setVelocity({});
  }
  if (auto* dynamics = car->GetComponent<vehicle::VehicleDynamics>()) dynamics->ResetMotion();
  // Runs 0, 1, 2 and back to 0. Starting from 0, two resets bring it to 2, so the third prompt is
  // the one that can offer an ad; the reset after it starts the cycle again.
  countAd = countAd == 2 ? 0 : countAd + 1;
  if (resetAnim) {
    resetAnim->setEnabled(false);
    resetAnim->transform().setLocalScale({1, 1, 1});
  }
  if (reviveText) reviveText->text.clear();
}

// Chooses just the wording of the prompt. The ad text needs both countAd at 2 and an ad ready now;
// otherwise the plain text is shown.
void VehicleSpawner::showResetInfo() {
  if (resetAnim) resetAnim->setEnabled(true);
  const bool adReady = AdsManager::instance && AdsManager::instance->isAdReady();
  if (reviveText) reviveText->text = countAd == 2 && adReady ? "Watch Ad to Revive" : "Tap Here to Revive";
}

void VehicleSpawner::isReset() { VehicleController::isResetting = false; }

void VehicleSpawner::PauseGame() {
  if (PauseMenu) PauseMenu->SetActive(true);
}

void VehicleSpawner::RestartScene() { engine().loadScene(engine().activeSceneBuildIndex()); }

void VehicleSpawner::Quit() { engine().services().platform->quit(); }

// Takes an index from 0, unlike the profile's number. It is not checked here because Spawn falls
// back to the first template when it is out of range.
void VehicleSpawner::SelectVehicle(int index) { selectedCarIndex = index; }

void VehicleSpawner::SelectBehavior(int index) { selectedBehaviorIndex = index; }

void VehicleSpawner::InitBehavior() {
  if (selectedBehaviorIndex >= 0 && selectedBehaviorIndex < vehicle::kPresetCount)
    VehicleController::SetBehavior(selectedBehaviorIndex);
  RestartScene();
}

// No lockout is needed: driving the same car through again makes switchVehicle return at once. The
// vehicle check keeps other objects from setting off the switch.
void VehicleSwitcher::OnTriggerEnter(kv::Collider& other) {
  if (!vehicleOnRoot(other) || !currentCarController) return;
  if (VehicleSpawner::instance) VehicleSpawner::instance->switchVehicle(*currentCarController);
  if (Particles) Particles->SetActive(false);
}
