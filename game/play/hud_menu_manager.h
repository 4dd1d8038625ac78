#pragma once
// The level's HUD and the single place every ending of an attempt passes
// through: vehicle health and its bar, the revive offer or the result screen,
// and the revive itself.
#include <functional>
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class HudMenuManager : public kv::Component {
 public:
  static inline kv::Ref<HudMenuManager> instance;

  kv::Ref<kv::GameObject> gameOverMenu;
  kv::Ref<kv::GameObject> loading;
  kv::Ref<kv::GameObject> BlackCurtain;
  kv::Ref<kv::GameObject> reviveMenu;
  static constexpr float MAX_HEALTH = 100.0f;
  static inline float Damage = 20;
  float currentHealth = 100;
  kv::Ref<kv::Image> PlayerHealth;
  kv::Ref<kv::GameObject> CameraTutorial;
  kv::List<kv::Ref<kv::GameObject>> buttonsToHide;
  // Set while a recording plays: whether a loss offers the revive, as it did
  // when it was recorded (instead of whether a rewarded ad is loaded).
  std::function<bool()> reviveOffer;

  HudMenuManager();
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void refreshHealth();
  void AddHealth(float health);
  void doDamage();
  void GameOver();
  void GameOverByNoRevive();
  void GameComplete();
  void GameOverByFinish();
  void FreezVehicle();
  void Revive();
  void WrongWay() {}
  void RightWay() {}
  void LapComplete() {}
  void LapCompleteRemove() {}
  void updatePos(int /*pos*/) {}

 private:
  bool reviveOffered();
};
