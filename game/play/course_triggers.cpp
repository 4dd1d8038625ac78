/*
 * Reacts to vehicles entering the course's volumes by passing the event to the spawner or HUD
 * manager, or by hiding an object. A manager that does not exist is skipped.
 */
#include "game/play/course_triggers.h"

#include "game/play/hud_menu_manager.h"
#include "game/play/player_vehicle.h"
#include "game/play/vehicle_spawner.h"
#include "game/state/player_data_controller.h"

void FallTrigger::OnTriggerEnter(kv::Collider& other) {
  if (!vehicleOnRoot(other)) return;
  if (VehicleSpawner::instance) VehicleSpawner::instance->showResetInfo();
}

void FinishGame::OnTriggerEnter(kv::Collider& other) {
  if (!vehicleOnRoot(other)) return;
  if (HudMenuManager::instance) HudMenuManager::instance->GameOverByFinish();
}

void StartHider::OnTriggerEnter(kv::Collider& other) {
  // Goes by the collider's tag alone, unlike the two triggers above, which look for a vehicle on
  // the root.
  if (other.gameObject().CompareTag("PlayerCollider")) gameObject().SetActive(false);
}

void IndicatorController::Start() {
  if (PlayerDataController::Instance && PlayerDataController::Instance->playerData.CurrentMode == 1)
    gameObject().SetActive(false);
}
