#pragma once
// Weather and sky: a day drawn at the start of a level (clear or rainy) and
// the rain that travels with the camera.
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/render.h"

class WeatherEffcetManager : public kv::Component {
 public:
  std::shared_ptr<kv::Material> clearDaySkyBox;
  std::shared_ptr<kv::Material> rainyDaySkyBox;
  kv::Ref<kv::GameObject> rainEffect;
  kv::Ref<kv::GameObject> clearDayEffect;
  bool isRainMode = false;  // the designer asks for rain on this level

  static constexpr kv::Color kRainyAmbient{0.3088235f, 0.2997405f, 0.2997405f, 1};

  void Start() override;
  void ClearDay();
  void RainyDay();
};

// Keeps the rain's particle object over the camera, turned with its heading.
class SnowController : public kv::Component {
 public:
  kv::Ref<kv::GameObject> Camera;
  kv::Ref<kv::GameObject> RainFallParticleSystem;
  float RainHeight = 25;
  float RainForwardOffset = -7;

  void Update() override;
};
