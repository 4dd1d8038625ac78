#pragma once
// Spectators: every legacy animation in the object and below it plays a
// random clip from `names`, from a random point, for that many seconds, then
// picks again.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/animation.h"
#include "engine/services/random.h"

class Custom_Animation : public kv::Component {
 public:
  std::vector<std::string> names{"idle", "applause", "applause2", "celebration", "celebration2", "celebration3"};

  static constexpr float kLongestStart = 4;  // seconds into a clip at most

  void Start() override;

 private:
  kv::Routine play(kv::Ref<kv::Animation> animation);
  // The picks follow the frames; drawn from a source of their own (seeded
  // once from the game's) they leave the game's draws to the simulation.
  kv::Random random_{0};
};
