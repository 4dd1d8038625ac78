#pragma once
// The boot screen: shows the splash for 5 seconds, offers the app-open ad
// (one more second when it is shown), then loads the menu scene.
#include "engine/core/engine.h"

class Splash : public kv::Component {
 public:
  void Start() override;

 private:
  kv::Routine Boot();
};
