#include "content/game_scenes.h"

namespace content {

void registerGameScenes(kv::Engine&) {}

}  // namespace content
