#pragma once
// The folder of the designer data (vehicles, environments, the default
// profile, menus, links, every course). First match wins:
//   1. an explicit folder (--content-dir)
//   2. $KORVATH_CONTENT_DIR
//   3. ../share/korvath beside the executable (an installed game)
//   4. the folder this build was configured with (the source tree's content/data)
// A folder counts for 3 and 4 only when it holds the designer files; one
// named by 1 or 2 must hold them, or start-up stops naming it.
#include <string>

#include "engine/core/engine.h"
#include "engine/services/system_info.h"

namespace content {

// The folder this build was configured with (KORVATH_CONTENT_DIR at cmake time).
std::string builtInContentDir();

// The rules above; throws std::runtime_error naming the folder when an
// explicit or environment folder is not a content folder, or none is found.
std::string resolveContentDir(const std::string& explicitDir, const kv::EnvironmentLookup& env,
                              const std::string& executablePath);

// This process's executable (empty when the system does not say).
std::string executablePath();

// The engine's content folder: the one the session chose, else the built-in one.
std::string contentDir(kv::Engine& engine);

}  // namespace content
