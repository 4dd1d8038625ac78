#pragma once
// The level scene's keys for a desktop player, beside the back key that the
// scene's own components read: R taps the reset prompt while it is up.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class VehicleSpawner;

namespace content::level {

class DesktopKeys : public kv::Component {
 public:
  kv::Ref<VehicleSpawner> spawner;
  kv::Ref<kv::Button> resetPrompt;

  void Update() override;

 private:
  bool resetPromptUp() const;
};

}  // namespace content::level
