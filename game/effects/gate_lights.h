#pragma once
// The look of a checkpoint by its place in the chain: the one the arrow
// points at is lit (posts and arch glow, a tall beacon of light stands in it,
// seen from far across the city), the ones after it stand dim, and a passed
// one is gone with its object.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"

class GateLights : public kv::Component {
 public:
  kv::Ref<kv::GameObject> target;  // the checkpoint's arrow target
  kv::Ref<kv::GameObject> beacon;
  std::vector<kv::Ref<kv::MeshRenderer>> lamps;  // posts and arch
  std::shared_ptr<kv::Material> lit, dim;

  // The arrow points here now.
  bool isNext() const;
  void Update() override;
};
