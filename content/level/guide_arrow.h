#pragma once
// The guide arrow of a level: a solid arrow (a shaft and a head with depth)
// held in the driving camera's view just above the car, pointing at the next
// checkpoint (Helper) and turned to show its way to the camera (ArrowFacing).
#include <memory>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace content::level {

// The arrow's shape, pointing +z, its broad face up (+y), centred on the
// origin: `length` long, its head `width` across.
std::shared_ptr<kv::Mesh> guideArrowMesh(float length = 1.7f, float width = 1.2f, float depth = 0.32f);

// Builds "GuideArrow" (with its Helper) and its "ArrowMesh" under the camera.
kv::GameObject& buildGuideArrow(kv::Engine& e, kv::GameObject& camera);

}  // namespace content::level
