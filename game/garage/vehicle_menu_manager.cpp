/*
 * Runs a showroom where browsing records the new selection in the profile at once while the
 * display catches up later: browse raises move, Update drives the outgoing vehicle to the exit
 * point and, on arrival, hides it and shows the incoming one. Upgrading and unlocking edit the
 * selected car, save the profile and then refresh the menu and this panel. OnEnable has to run
 * before the other actions, because it fetches playerData. Vehicle numbers start at 1, hence the
 * subtraction in lookups.
 */
#include "game/garage/vehicle_menu_manager.h"

#include <string>

#include "engine/render/animation.h"
#include "game/ads/ads_manager.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/menu_events.h"
#include "game/menus/rewarded_ad.h"
#include "game/state/saturating.h"

// Repeated steps compound: 100 becomes 110, then 121.
float upgradedFigure(float value) { return value + value * 10 / 100; }

// With a value of 110 and a maximum of 220, element 1 gives 0.5 and the other elements give 121 /
// 220 = 0.55.
float figureBarFraction(float value, float maximum, int element) {
  return element == 1 ? value / maximum : upgradedFigure(value) / maximum;
}

VehicleMenuManager::VehicleMenuManager() {
  expose("refreshContent", &VehicleMenuManager::refreshContent);
  expose("loadPreviousCar", &VehicleMenuManager::loadPreviousCar);
  expose("loadNextCar", &VehicleMenuManager::loadNextCar);
  // browse passes this name to Invoke as a string, so the two spellings must stay the same.
  expose("makeMoveAble", &VehicleMenuManager::makeMoveAble);
  expose("upgrade", &VehicleMenuManager::upgrade);
  expose("Unlock", &VehicleMenuManager::Unlock);
  expose("ShowRewardedAdd", &VehicleMenuManager::ShowRewardedAdd);
}

void VehicleMenuManager::showOnDisplay(kv::GameObject& car) {
  car.SetActive(true);
  if (auto* animator = car.GetComponent<kv::Animator>()) animator->setEnabled(true);
}

void VehicleMenuManager::OnEnable() {
  // The screen may have been closed while browse's lock was still on, so each visit starts
  // unlocked.
  isMoveAble = true;
  playerData = currentProfile();
  currentCar = playerData->CurrentSelectedVehicle;
  showOnDisplay(*GarageCars.at(static_cast<std::size_t>(currentCar - 1)));
  refreshContent();
}

// Leaving the screen parks the selected vehicle at the exit point, hidden.
void VehicleMenuManager::OnDisable() {
  const auto& ref = GarageCars.at(static_cast<std::size_t>(playerData->CurrentSelectedVehicle - 1));
  if (!ref || !target) return;  // gone with the scene: nothing to park
  ref->transform().setPosition(target->transform().position());
  ref->SetActive(false);
}

void VehicleMenuManager::Update() {
  if (!move) return;
  kv::GameObject& out = *GarageCars.at(static_cast<std::size_t>(previousCar - 1));
  const kv::Vec3 goal = target->transform().position();
  const kv::Vec3 from = out.transform().position();
  // Closer than 2 units counts as arrived. isReset keeps the swap to one per browse, and browse
  // clears it again.
  if (kv::distance(from, goal) < 2 && !isReset) {
    isReset = true;
    move = false;
    // Moved back before it is hidden, so the vehicle already stands on the display spot when its
    // turn comes again.
    out.transform().setPosition(kDisplaySpot);
    out.SetActive(false);
    showOnDisplay(*GarageCars.at(static_cast<std::size_t>(currentCar - 1)));
    return;
  }
  const float step = speed * engine().time().deltaTime;
  const kv::Vec3 delta = goal - from;
  const float left = delta.length();
  // Lands on the goal when less than a step remains, which also avoids dividing by a zero length.
  // At speed 10 and a 0.02 s frame a step is 0.2 units.
  out.transform().setPosition(left <= step ? goal : from + delta * (step / left));
}

void VehicleMenuManager::refreshContent() {
  const PlayerCar& car = selectedCar(*playerData);
  BuyButton->SetActive(car.isLocked);
  // The three conditions exclude each other, so exactly one of the buy, upgrade and fully upgraded
  // buttons shows.
  UpgradeButton->SetActive(!car.isLocked && !car.isFullyUpgraded);
  FullyUpgradedButton->SetActive(!car.isLocked && car.isFullyUpgraded);
  carLock->SetActive(car.isLocked);
  BuyPrice->text = std::to_string(car.UnlockPrice);
  UpgradePrice->text = std::to_string(car.UpgradePrice);
  auto fill = [](std::vector<kv::Ref<kv::Image>>& bars, float value, float maximum) {
    for (std::size_t i = 0; i < bars.size(); ++i)
      bars[i]->setFillAmount(figureBarFraction(value, maximum, static_cast<int>(i)));
  };
  fill(SpeedBars, car.Speed, MAX_SPEED);
  fill(AccBars, car.Acceleration, MAX_ACC);
  fill(CtrlBars, car.Control, MAX_CTRL);
  fill(N2oBars, car.N2O, MAX_N2O);
}

void VehicleMenuManager::browse(int nextCar) {
  // Presses within 1.5 s of a change are dropped; they would overwrite previousCar while Update
  // may still be moving that vehicle.
  if (!isMoveAble) return;
  isMoveAble = false;
  Invoke("makeMoveAble", 1.5f);
  previousCar = currentCar;
  currentCar = nextCar;
  playerData->CurrentSelectedVehicle = currentCar;
  move = true;
  isReset = false;
  refreshContent();
}

// Wraps round the ends: next from 5 is 1, and previous from 1 is 5.
void VehicleMenuManager::loadNextCar() { browse(currentCar == maxCars ? minCars : currentCar + 1); }

void VehicleMenuManager::loadPreviousCar() { browse(currentCar == minCars ? maxCars : currentCar - 1); }

void VehicleMenuManager::makeMoveAble() { isMoveAble = true; }

void VehicleMenuManager::upgrade() {
  PlayerCar& car = selectedCar(*playerData);
  subtractSaturating(playerData->PlayerCash, car.UpgradePrice);
  car.UpgradeLevel += 1;
  car.Speed = upgradedFigure(car.Speed);
  car.Acceleration = upgradedFigure(car.Acceleration);
  car.Control = upgradedFigure(car.Control);
  car.N2O = upgradedFigure(car.N2O);
  // Reaching level 5 sets the flag, and refreshContent then replaces the upgrade button with the
  // fully upgraded one.
  if (car.UpgradeLevel > 4) car.isFullyUpgraded = true;
  saveProfile();
  menuManger->RefreshData();
  refreshContent();
  menus::sendEvent("Upgrade", {{"CarId", std::to_string(car.ID)}});
}

void VehicleMenuManager::Unlock() {
  PlayerCar& car = selectedCar(*playerData);
  subtractSaturating(playerData->PlayerGold, car.UnlockPrice);
  car.isLocked = false;
  saveProfile();
  menuManger->RefreshData();
  refreshContent();
  menus::sendEvent("Unlock", {{"CarId", std::to_string(car.ID)}});
}

void VehicleMenuManager::ShowRewardedAdd() {
  // This flag is shared program-wide, so it is set before the ad is requested.
  AdsManager::isUnLockLevel = false;
  showRewardedAdOrNoVideo();
  menus::sendEvent("ShowRewardedAdd", {{"Positon", "Garage"}});
}
