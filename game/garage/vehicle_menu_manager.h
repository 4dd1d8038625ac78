#pragma once
// The VEHICLE_MENU showroom: one vehicle on display at a time, browsed in a
// circle of five. The outgoing vehicle drives to an exit point before the
// incoming one is shown; the selected vehicle's four figures are drawn as
// bars; vehicles are sold for gold and upgraded for cash.
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "game/menus/profile_access.h"

class MainMenuManager;

class VehicleMenuManager : public kv::Component {
 public:
  // Element n - 1 is vehicle n; each carries an Animator.
  std::vector<kv::Ref<kv::GameObject>> GarageCars;
  kv::Ref<MainMenuManager> menuManger;
  kv::Ref<kv::GameObject> carLock;
  kv::Ref<kv::GameObject> target;  // exit point of the outgoing vehicle
  float speed = 10;                // of the outgoing vehicle, units per second
  kv::Ref<kv::GameObject> BuyButton;
  kv::Ref<kv::GameObject> UpgradeButton;
  kv::Ref<kv::GameObject> FullyUpgradedButton;
  kv::Ref<kv::Text> BuyPrice;
  kv::Ref<kv::Text> UpgradePrice;
  // Element 1 shows the current figure; every other element the figure after
  // one more upgrade.
  std::vector<kv::Ref<kv::Image>> SpeedBars;
  std::vector<kv::Ref<kv::Image>> AccBars;
  std::vector<kv::Ref<kv::Image>> CtrlBars;
  std::vector<kv::Ref<kv::Image>> N2oBars;
  bool move = false;
  int currentCar = 1;
  int previousCar = 1;
  static constexpr int maxCars = 5;
  static constexpr int minCars = 1;
  ProfileHandle playerData;
  static inline const float MAX_SPEED = 220;
  static inline const float MAX_ACC = 50;
  static inline const float MAX_CTRL = 100;
  static inline const float MAX_N2O = 100;
  bool isMoveAble = true;
  bool isReset = false;

  // Where a vehicle that has left is parked before it is hidden.
  static constexpr kv::Vec3 kDisplaySpot{-24.36f, 1.51f, 13.45f};

  VehicleMenuManager();
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void refreshContent();
  void loadPreviousCar();
  void loadNextCar();
  void makeMoveAble();
  void upgrade();
  void Unlock();
  void ShowRewardedAdd();

 private:
  void browse(int nextCar);
  void showOnDisplay(kv::GameObject& car);
};

// A figure's bar: the current value (element 1) or the value after one more
// upgrade (every other element), as a fraction of the full-bar value, in
// single precision.
float figureBarFraction(float value, float maximum, int element);
// One upgrade step of a figure: a rise of 10 % of its current value.
float upgradedFigure(float value);
