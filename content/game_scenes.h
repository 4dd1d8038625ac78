#pragma once
// Registers every scene of the game with the engine, in build order.
#include <string>

#include "content/level/course_data.h"
#include "engine/core/engine.h"
#include "game/state/player_data.h"

namespace content {

// Reads every designer file of the engine's content folder (throwing an error
// that names the file, the entry and the fault), then registers the scenes.
void registerGameScenes(kv::Engine& engine);

// The rules that span files: one star per career level, and as many
// showroom vehicles as level vehicle templates. Throws naming the files.
void checkDesignerData(const PlayerDataDefaults& defaults, const level::LevelScene& levels,
                       const std::string& folder);

}  // namespace content
