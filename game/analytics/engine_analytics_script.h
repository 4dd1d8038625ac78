#pragma once
// The analytics sender as the game's screens call it:
//   if (EngineAnalyticsScript::instance)
//     EngineAnalyticsScript::instance->AddEngineEvent("level_complete", {{"level_index", "3"}});
// The concrete sender publishes itself in `instance` when created; while
// none exists, callers skip their events.
#include <map>
#include <string>

#include "engine/core/engine.h"

class EngineAnalyticsScript : public kv::Component {
 public:
  static inline kv::Ref<EngineAnalyticsScript> instance;
  virtual void AddEngineEvent(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
};
