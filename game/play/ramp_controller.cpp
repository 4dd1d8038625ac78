/*
 * A vehicle entering the ramp starts a lockout, and entries during it are ignored. On a switcher
 * ramp the same entry also draws one car from the list and hands it to VehicleSpawner. RampTrigger
 * volumes start the lockout without a take-over or a win mark. ResetCamera, invoked by name on a
 * fixed step, ends it.
 */
#include "game/play/ramp_controller.h"

#include "engine/services/random.h"
#include "engine/services/services.h"
#include "game/play/pause_menu_manager.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/mconstants.h"

RampController::RampController() { expose("ResetCamera", &RampController::ResetCamera); }

void RampController::OnTriggerEnter(kv::Collider& other) {
  if (!vehicleOnRoot(other) || isCameraSwitched) return;
  if (isVehicleSwitcher && !currentCarController.empty()) {
    const int n = static_cast<int>(currentCarController.size());
    const int i = engine().services().random->range(0, n);
    auto& chosen = currentCarController[static_cast<std::size_t>(i)];
    // If the drawn car no longer exists, the lockout still starts, but the player keeps the
    // current vehicle and the particles stay on.
    if (chosen) {
      Target = &chosen->gameObject();
      SwitchCamera(&other);
      if (VehicleSpawner::instance) VehicleSpawner::instance->switchVehicle(*chosen);
      if (Particles) Particles->SetActive(false);
    } else {
      SwitchCamera(&other);
    }
  } else {
    SwitchCamera(&other);
  }
  if (isFinishPoint) MConstants::isPlayerWin = true;
}

void RampController::SwitchCamera(kv::Collider* /*other*/) {
  // RampTrigger calls in here without the check in OnTriggerEnter. Without this guard a second
  // volume touched during the lockout would schedule another ResetCamera.
  if (isCameraSwitched) return;
  isCameraSwitched = true;
  InvokeOnFixedStep("ResetCamera", kLockoutSeconds);
}

void RampController::ResetCamera() {
  isCameraSwitched = false;
  // A pause or revive dialog that came up during the lockout keeps the game slowed.
  if (!actionStoppedByDialog(engine())) engine().time().timeScale = 1;
}

void RampTrigger::OnTriggerEnter(kv::Collider& other) {
  if (other.gameObject().CompareTag("PlayerCollider") && ramp) ramp->SwitchCamera(&other);
}
