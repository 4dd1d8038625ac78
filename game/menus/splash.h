#pragma once
// The boot screen: shows the splash for 5 seconds, then loads the menu scene.
#include "engine/core/engine.h"

class Splash : public kv::Component {
 public:
  void Start() override;

 private:
  kv::Routine Boot();
};
