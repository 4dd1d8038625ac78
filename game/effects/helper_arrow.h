#pragma once
// The guide arrow: points at the course's next checkpoint, hides its mesh
// while that checkpoint is within DistanceToHide and shows it again beyond.
// It goes away for good when the attempt is over, and in free drive.
#include "engine/core/engine.h"
#include "engine/render/render.h"

class Helper : public kv::Component {
 public:
  kv::Ref<kv::GameObject> Target;
  float DistanceToHide = 10;
  bool Started = false;  // not read

  void Update() override;
};
