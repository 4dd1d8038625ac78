/*
 * Drives a camera's field of view down over time, passing the same value to the car camera rig if
 * there is one, and sets how far away some layers stop being drawn.
 */
#include "game/effects/camera_effects.h"

#include <algorithm>

#include "vehicle/car_camera.h"

using namespace kv;

namespace {

vehicle::CarCamera* rigOf(const Ref<Camera>& camera) {
  return camera ? camera->gameObject().GetComponent<vehicle::CarCamera>() : nullptr;
}

}  // namespace

void FieldOfViewWithTime::OnEnable() {
  currentFieldOfView = StartFielOfView;
  apply();
}

void FieldOfViewWithTime::FixedUpdate() {
  // From 60 the floor of 20 is reached after half a second.
  currentFieldOfView = std::max(kNarrowest, currentFieldOfView - kNarrowing * engine().time().deltaTime);
  apply();
}

void FieldOfViewWithTime::OnDisable() {
  // At 0 the swoop no longer widens the rig's own view.
  if (auto* rig = rigOf(camera)) rig->minimumFieldOfView = 0;
}

void FieldOfViewWithTime::apply() {
  if (!camera) return;
  camera->fieldOfView = currentFieldOfView;
  if (auto* rig = rigOf(camera)) rig->minimumFieldOfView = currentFieldOfView;
}

void LayerCullingScript::Start() {
  auto* camera = gameObject().GetComponent<Camera>();
  if (!camera) return;
  std::array<float, 32> distances{};  // 0: the camera's far plane
  distances[14] = 120;
  distances[16] = 80;
  distances[21] = 60;
  camera->layerCullDistances = distances;
}
