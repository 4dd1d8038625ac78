#pragma once
// The boot scene, first in the build order: the splash, which loads the menus
// after its boot routine, and the long-lived objects that survive every scene
// change (the profile store with its default data).
#include "engine/core/engine.h"

namespace content {

void buildBootScene(kv::Engine& engine);

}  // namespace content
