#pragma once
// Camera touches: a field-of-view swoop each time the component is enabled,
// and per-layer culling distances.
#include "engine/core/engine.h"
#include "engine/render/render.h"

// Sets the camera's field of view to StartFielOfView when enabled, then
// narrows it by 80 degrees a second down to 20. On the driving camera rig
// the swoop is held as the rig's widest view: the rig draws the wider of
// its own field of view and the swoop's, so the swoop plays over the chase
// view and hands back to it once it has narrowed past it.
class FieldOfViewWithTime : public kv::Component {
 public:
  float StartFielOfView = 60;
  kv::Ref<kv::Camera> camera;
  float currentFieldOfView = 60;

  static constexpr float kNarrowing = 80;  // degrees per second
  static constexpr float kNarrowest = 20;

  void OnEnable() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  void apply();
};

class LayerCullingScript : public kv::Component {
 public:
  void Start() override;
};
