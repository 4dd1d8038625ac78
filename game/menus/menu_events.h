#pragma once
// Analytics events of the menus and the showroom: sent after the operation's
// own work through the game's sender, and skipped while no sender exists.
#include <map>
#include <string>

#include "game/analytics/engine_analytics_script.h"

namespace menus {

inline void sendEvent(const std::string& name, const std::map<std::string, std::string>& parameters = {}) {
  if (EngineAnalyticsScript::instance) EngineAnalyticsScript::instance->AddEngineEvent(name, parameters);
}

}  // namespace menus
