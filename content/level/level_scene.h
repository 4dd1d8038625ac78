#pragma once
// The level scene "MegaRamp_City": every course of the game (free drive, the
// career levels and the mega-ramp levels) built from content/data/levels,
// with the level controller, the clock, the HUD and its dialogs, the vehicle
// spawner with five vehicle templates, the driving camera and controls.
#include <string>

#include "content/level/course_data.h"
#include "engine/core/engine.h"

namespace content {

constexpr const char* kLevelSceneName = "MegaRamp_City";

// Reads and checks the level content of a content folder (its levels/);
// throws level::CourseDataError naming the file, the entry and what is wrong.
// Call at start-up so a malformed file stops the game before the scene is
// needed. Without a folder: the build's own content (see content_dir.h).
level::LevelScene loadLevelContent(const std::string& contentFolder);
level::LevelScene loadLevelContent();

void buildMegaRampCity(kv::Engine& engine);

}  // namespace content
