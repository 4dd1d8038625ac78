#pragma once
// Design-time placement tool: drops a copy of a checkpoint template at a
// marker, under a parent.
#include "engine/core/engine.h"

class CreateCheckPoint : public kv::Component {
 public:
  kv::Ref<kv::GameObject> parent;
  kv::Prefab clone;  // the checkpoint template
  kv::Ref<kv::GameObject> transformPos;  // where to place the copy

  CreateCheckPoint();
  void createObject();
};
