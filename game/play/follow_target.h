#pragma once
// Keeps its object on a target (the player's vehicle): same position plus an
// offset, every frame after the vehicles moved.
#include "engine/core/engine.h"

class FollowTarget : public kv::Component {
 public:
  kv::Ref<kv::GameObject> target;
  kv::Vec3 offset{};

  void LateUpdate() override {
    if (target) transform().setPosition(target->transform().position() + offset);
  }
};
