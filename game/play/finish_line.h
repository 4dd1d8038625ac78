#pragma once
// The guarded finish line of a lap race: an approach checker before the line
// makes the next crossing valid; the counting volume after it counts laps for
// the player and the opponents; entering the line while the crossing is not
// valid blows the vehicle up and ends the attempt. Sector gates round the lap
// make the player drive it: a lap counts only once every gate was passed in
// order since the line was last crossed, and a reset returns the car to the
// last gate it passed.
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"

class FinishLineController : public kv::Component {
 public:
  static inline kv::Ref<FinishLineController> instance;
  bool isValidFinishLineCrossing = false;
  std::int32_t currentRountLaps = 0;  // not used
  kv::Ref<kv::GameObject> cylinder;
  float enterTime = 0;
  std::int32_t sectorCount = 0;             // sector gates on the lap (designer-set)
  std::int32_t nextSector = 0;              // the gate the player must pass next
  kv::Ref<kv::GameObject> lineResetPoint;   // where a reset puts the car just past the line

  static constexpr float kStandSeconds = 3;
  static constexpr float kGameOverAfterExplosion = 5;
  static constexpr float kGameOverWithoutExplosion = 1;

  FinishLineController();
  void Awake() override;
  void OnTriggerEnter(kv::Collider& other) override;
  void OnTriggerStay(kv::Collider& other) override;

  void gameOver();
  void IncreamentRoundLaps() {}

  // Every sector gate of the lap was passed, in order, since the last crossing.
  bool lapDriven() const { return nextSector >= sectorCount; }
  // The player crossed the line: a new lap starts from it.
  void startLap();
  // The player passed a gate; only the next one in order counts.
  void sectorPassed(int order, kv::GameObject* resetAt);
};

// One sector gate of a lap race (a trigger volume across the track).
class LapSector : public kv::Component {
 public:
  std::int32_t order = 0;          // 0-based position round the lap
  kv::Ref<kv::GameObject> target;  // the reset point at this gate

  void OnTriggerEnter(kv::Collider& other) override;
};

// Points the guide arrow round a lap race (through the checkpoint
// controller's target): at the line until the start is crossed, then at each
// sector gate in turn, then at the line again.
class LapGuide : public kv::Component {
 public:
  std::vector<kv::Ref<kv::GameObject>> sectorTargets;  // by order round the lap
  kv::Ref<kv::GameObject> lineTarget;

  void Update() override;
};

class FinishPointMechanism : public kv::Component {
 public:
  bool isfinishLineCorectChecker = false;  // the approach checker, not the lap counter
  kv::Ref<kv::GameObject> hurdle;

  void OnTriggerEnter(kv::Collider& other) override;
};
