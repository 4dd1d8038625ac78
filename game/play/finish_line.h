#pragma once
// The guarded finish line of a lap race: an approach checker before the line
// makes the next crossing valid; the counting volume after it counts laps for
// the player and the opponents; entering the line while the crossing is not
// valid blows the vehicle up and ends the attempt.
#include "engine/core/engine.h"
#include "engine/physics/collider.h"

class FinishLineController : public kv::Component {
 public:
  static inline kv::Ref<FinishLineController> instance;
  bool isValidFinishLineCrossing = false;
  std::int32_t currentRountLaps = 0;  // not used
  kv::Ref<kv::GameObject> cylinder;
  float enterTime = 0;

  static constexpr float kStandSeconds = 3;
  static constexpr float kGameOverAfterExplosion = 5;
  static constexpr float kGameOverWithoutExplosion = 1;

  FinishLineController();
  void Awake() override;
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerStay(kv::Collider& other) override;

  void gameOver();
  void IncreamentRoundLaps() {}
};

class FinishPointMechanism : public kv::Component {
 public:
  bool isfinishLineCorectChecker = false;  // the approach checker, not the lap counter
  kv::Ref<kv::GameObject> hurdle;

  void OnTriggerEnter(kv::Collider& other) override;
};
