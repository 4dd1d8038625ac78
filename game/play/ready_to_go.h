#pragma once
// The start sequence: the level's story camera for a fixed time when it has
// one (not in free drive), then control to the player. A desktop player may
// skip the story: the drive then starts on the next fixed step (so a replay,
// which notes the skip for that step, starts it on the same one).
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "game/play/player_vehicle.h"

class ReadyToGO : public kv::Component {
 public:
  static inline kv::Ref<ReadyToGO> instance;
  static inline std::int32_t count = 0;
  kv::List<kv::Ref<kv::GameObject>> TextArray;  // start-sequence captions
  kv::Ref<kv::GameObject> blackImage;
  kv::Ref<DrivingButtons> rcMobileButton;
  kv::Ref<kv::GameObject> MissionInfo;

  static constexpr float kStorySeconds = 14;

  ReadyToGO();
  void Awake() override { instance = this; }
  void Start() override;
  void FixedUpdate() override;

  bool storyPlaying() const { return IsInvoking("StartGame"); }
  // Ends the story now instead of when its time is up.
  void SkipStory();
  bool storySkipPending() const { return skipPending_; }

  void StartGame();
  void readyToGo();
  void Counter();

 private:
  bool skipPending_ = false;
};
