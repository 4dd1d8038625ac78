#pragma once
// Builds the profile store's object with its default data into the current
// scene (the boot scene holds it; --play and tests build it directly).
#include "engine/core/engine.h"
#include "game/state/player_data_controller.h"

namespace content {

// The designer's defaults of a content folder (throws DefaultDataError naming
// the file and entry when they are malformed). Without a folder: the build's
// own content (see content_dir.h).
PlayerDataDefaults loadDefaultData(const std::string& contentFolder);
PlayerDataDefaults loadDefaultData();

// An object "PlayerDataController" holding the store, and its child
// "DefaultPlayerData" holding the PlayerData component. The store loads (or
// creates) the profile when it wakes, so call this inside a construction
// scope or accept that it loads at once.
PlayerDataController& buildProfileStore(kv::Engine& engine);

}  // namespace content
