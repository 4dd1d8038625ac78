#pragma once
// The fill bar of a loading panel.
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class Loading : public kv::Component {
 public:
  kv::Ref<kv::Image> fillBar;

  Loading();
  void OnValueUpdate(float value);
};
