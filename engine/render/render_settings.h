#pragma once
// Scene-wide look: the sky material, the ambient light and fog.
#include <memory>

#include "engine/core/math.h"

namespace kv {

struct Material;

struct RenderSettings {
  std::shared_ptr<Material> skybox;
  Color ambientLight{0.45f, 0.47f, 0.52f, 1};
  bool fog = false;
  Color fogColor{0.7f, 0.75f, 0.8f, 1};
  float fogDensity = 0.002f;
};

}  // namespace kv
