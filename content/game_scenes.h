#pragma once
// Registers every scene of the game with the engine, in build order.
#include "engine/core/engine.h"

namespace content {

void registerGameScenes(kv::Engine& engine);

}  // namespace content
