#pragma once
// What the content layer reads or makes once per run and keeps for the rest
// of it: the designer data of the engine's content folder (every course, the
// default profile with the vehicles and environments, the menus' settings)
// and the menus' generated pictures. Start-up reads and checks the files
// here, and the runners and every scene build after it take the same copy,
// so no file is parsed twice. It belongs to one engine (an engine system) and
// goes with it.
#include <memory>
#include <optional>

#include "content/level/course_data.h"
#include "content/level/scene_effects.h"
#include "content/menus/menu_settings.h"
#include "content/menus/menu_widgets.h"
#include "engine/core/engine.h"
#include "game/state/player_data.h"

namespace content {

class ContentCache : public kv::EngineSystem {
 public:
  explicit ContentCache(kv::Engine& engine) : engine_(engine) {}

  // Each reads its files on first use and throws (naming the file, the entry
  // and the fault) while they cannot be read; nothing is kept then.
  const level::LevelScene& levels();
  const PlayerDataDefaults& defaults();
  const MenuSettings& menus();
  const std::vector<level::WeatherEntry>& weather();
  // Made on first use.
  const menus::MenuArt& menuArt();

 private:
  kv::Engine& engine_;
  std::optional<level::LevelScene> levels_;
  std::optional<PlayerDataDefaults> defaults_;
  std::optional<MenuSettings> menus_;
  std::optional<std::vector<level::WeatherEntry>> weather_;
  std::optional<menus::MenuArt> menuArt_;
};

inline ContentCache& contentCache(kv::Engine& engine) { return engine.system<ContentCache>(); }

}  // namespace content
