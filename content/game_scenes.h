#pragma once
// Registers every scene of the game with the engine, in build order.
#include <string>

#include "content/level/course_data.h"
#include "content/ads_settings.h"
#include "engine/core/engine.h"
#include "game/state/player_data.h"

namespace content {

// Reads every designer file of the engine's content folder (throwing an error
// that names the file, the entry and the fault), then registers the scenes.
// Without ads settings: the content folder's ads.json.
void registerGameScenes(kv::Engine& engine);
void registerGameScenes(kv::Engine& engine, const AdsSettings& ads);

// The rules that span files: one star per career level, and as many
// showroom vehicles as level vehicle templates. Throws naming the files.
void checkDesignerData(const PlayerDataDefaults& defaults, const level::LevelScene& levels,
                       const std::string& folder);

}  // namespace content
