#pragma once
// The level clock on the HUD: counts down in career timed missions (ending
// the attempt when the budget is spent), counts up everywhere else, and rates
// a finished attempt with one to three stars: by the share of the budget left,
// or in a survival mission by the health left.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class Level;

class Timer : public kv::Component {
 public:
  kv::Ref<kv::Text> timerLabel;
  float time = 0;      // elapsed driving time
  float tempTime = 0;  // shown: remaining in a countdown, else elapsed
  static inline kv::Ref<Timer> Instance;

  Timer();
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  int getStars();
  void resetTime();

  // The stars of a finished attempt by the share of the budget left: three
  // from 30 %, two from 15 %, else one.
  static int starsForTime(float budget, float time);
  // The slowest time, to the tenth of a second, that still earns `stars`
  // (2 or 3) on this budget.
  static float starTime(float budget, int stars);

  // "MM : SS" of a shown value, each part truncated toward zero.
  static std::string clockText(float shown);

 private:
  // The career level of the current number (the budget in every mode), or
  // nullptr when the scene has no level controller or no such level.
  const Level* budgetLevel() const;
  void showClock();
};
