#pragma once
// The level scene's ghost: the level's best attempt from the replays folder
// as a see-through car with no collider, the HUD's split label and the
// result screen's difference label. No ghost while a replay is watched or in
// free drive; the ghosts setting (G in the level) hides it. The labels are
// there anyway (a first win still says "New best!").
#include "content/level/course_data.h"
#include "content/level/level_ui.h"
#include "engine/core/engine.h"

class GhostCar;

namespace content::level {

GhostCar& buildGhost(kv::Engine& e, const LevelScene& data, const LevelUi& ui);

}  // namespace content::level
