#pragma once
// The two-step rating prompt of the result screen: "do you enjoy the game?",
// then "please rate us".
#include "engine/core/engine.h"

class RateUIMenuManager : public kv::Component {
 public:
  kv::Ref<kv::GameObject> UI1;  // first step
  kv::Ref<kv::GameObject> UI2;  // second step

  RateUIMenuManager();
  void OnEnable() override;

  void enjoyingGame();
  void closeRateUs();
  void RateUSURL();
  void NeverShoRateUS();
};
