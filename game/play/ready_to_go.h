#pragma once
// The start sequence: the level's story camera for a fixed time when it has
// one (not in free drive), then control to the player.
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "game/play/player_vehicle.h"

class ReadyToGO : public kv::Component {
 public:
  static inline std::int32_t count = 0;
  kv::List<kv::Ref<kv::GameObject>> TextArray;  // start-sequence captions
  kv::Ref<kv::GameObject> blackImage;
  kv::Ref<DrivingButtons> rcMobileButton;
  kv::Ref<kv::GameObject> MissionInfo;

  static constexpr float kStorySeconds = 14;

  ReadyToGO();
  void Start() override;

  void StartGame();
  void readyToGo();
  void Counter();
};
