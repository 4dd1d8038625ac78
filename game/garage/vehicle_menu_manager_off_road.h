#pragma once
// The off-road showroom: every vehicle stands in the room and an orbit camera
// moves from one to the next. It only sells vehicles (no upgrades or bars).
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class MainMenuManager;
class OrbitCamera;

class VehicleMenuManagerOffRoad : public kv::Component {
 public:
  kv::Ref<MainMenuManager> menuManger;
  kv::Ref<kv::GameObject> carLock;
  kv::Ref<kv::Text> BuyPrice;
  std::vector<kv::Ref<kv::GameObject>> GarageCars;  // element n - 1 is vehicle n; all stay active
  ProfileHandle playerData;
  kv::Ref<kv::GameObject> BuyButton;
  kv::Ref<OrbitCamera> garageOrbitCamera;
  bool isMoveAble = true;
  int currentCar = 1;
  int previousCar = 1;
  int maxCars = 5;
  static constexpr int minCars = 1;

  VehicleMenuManagerOffRoad();
  void OnEnable() override;
  void OnDisable() override;

  void refreshContent();
  void loadPreviousCar();
  void loadNextCar();
  void makeMoveAble();
  void Unlock();
  void ShowRewardedAdd();

 private:
  void browse(int nextCar, float lockSeconds);
};
