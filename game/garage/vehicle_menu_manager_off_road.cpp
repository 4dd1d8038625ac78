/*
 * Browses by retargeting a camera instead of moving vehicles, so there is no per-frame work here:
 * browse takes a short lock, points garageOrbitCamera at the new vehicle and records the selection
 * in the profile. OnEnable must come first, as it fetches the profile and the vehicle count. The
 * camera component is switched on and off together with this screen.
 */
#include "game/garage/vehicle_menu_manager_off_road.h"

#include <string>

#include "game/ads/ads_manager.h"
#include "game/garage/orbit_camera.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/rewarded_ad.h"
#include "game/state/saturating.h"

VehicleMenuManagerOffRoad::VehicleMenuManagerOffRoad() {
  expose("refreshContent", &VehicleMenuManagerOffRoad::refreshContent);
  expose("loadPreviousCar", &VehicleMenuManagerOffRoad::loadPreviousCar);
  expose("loadNextCar", &VehicleMenuManagerOffRoad::loadNextCar);
  expose("makeMoveAble", &VehicleMenuManagerOffRoad::makeMoveAble);
  expose("Unlock", &VehicleMenuManagerOffRoad::Unlock);
  expose("ShowRewardedAdd", &VehicleMenuManagerOffRoad::ShowRewardedAdd);
}

// The camera keeps circling the vehicle it circled last; only the figures
// follow the selection.
void VehicleMenuManagerOffRoad::OnEnable() {
  playerData = currentProfile();
  // The wrap-around follows the length of the list: with seven vehicles, next from 7 goes to 1.
  maxCars = static_cast<int>(GarageCars.size());
  currentCar = playerData->CurrentSelectedVehicle;
  refreshContent();
  if (garageOrbitCamera) garageOrbitCamera->setEnabled(true);
}

void VehicleMenuManagerOffRoad::OnDisable() {
  if (garageOrbitCamera) garageOrbitCamera->setEnabled(false);
}

void VehicleMenuManagerOffRoad::refreshContent() {
  const PlayerCar& car = selectedCar(*playerData);
  BuyButton->SetActive(car.isLocked);
  carLock->SetActive(car.isLocked);
  BuyPrice->text = std::to_string(car.UnlockPrice);
}

// Drops the press while an earlier lock is running; lockSeconds is how long this change blocks the
// next one.
void VehicleMenuManagerOffRoad::browse(int nextCar, float lockSeconds) {
  if (!isMoveAble) return;
  isMoveAble = false;
  Invoke("makeMoveAble", lockSeconds);
  previousCar = currentCar;
  currentCar = nextCar;
  // Numbers start at 1 and the list at 0, so vehicle 3 is element 2.
  garageOrbitCamera->target = GarageCars.at(static_cast<std::size_t>(currentCar - 1));
  playerData->CurrentSelectedVehicle = currentCar;
  refreshContent();
}

// The lock can be brief because no vehicle has to drive out first.
void VehicleMenuManagerOffRoad::loadPreviousCar() { browse(currentCar == minCars ? maxCars : currentCar - 1, 0.2f); }

void VehicleMenuManagerOffRoad::loadNextCar() { browse(currentCar == maxCars ? minCars : currentCar + 1, 0.25f); }

void VehicleMenuManagerOffRoad::makeMoveAble() { isMoveAble = true; }

void VehicleMenuManagerOffRoad::Unlock() {
  PlayerCar& car = selectedCar(*playerData);
  subtractSaturating(playerData->PlayerGold, car.UnlockPrice);
  // car refers to the selected entry rather than a copy, so the change has to be made before
  // saveProfile to be part of what is saved.
  car.isLocked = false;
  saveProfile();
  menuManger->RefreshData();
  refreshContent();
  menus::sendEvent("Unlock", {{"CarId", std::to_string(car.ID)}});
}

void VehicleMenuManagerOffRoad::ShowRewardedAdd() {
  AdsManager::isUnLockLevel = false;
  showRewardedAdOrNoVideo();
  menus::sendEvent("ShowRewardedAdd", {{"Positon", "Garage"}});
}
