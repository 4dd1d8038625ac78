#pragma once
// The menu scene "UIScene": the hub with its four screens (main menu, mode,
// environment and level selection, showroom) and thirteen popups, every
// control bound by name to its operation, and the showroom's 3D room.
#include "content/menus/menu_settings.h"
#include "engine/core/engine.h"

namespace content {

// With the settings of the engine's content folder.
void buildUIScene(kv::Engine& engine);
void buildUIScene(kv::Engine& engine, const MenuSettings& settings);

}  // namespace content
