#pragma once
// The analytics sender that every screen uses:
//   if (EngineAnalyticsScript::instance)
//     EngineAnalyticsScript::instance->AddEngineEvent("level_complete", {{"level_index", "3"}});
// It forwards each event to the engine's analytics service. It sits in the
// first scene and survives scene loads; while none exists, callers skip
// their events.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/engine.h"

class EngineAnalyticsScript : public kv::Component {
 public:
  static inline kv::Ref<EngineAnalyticsScript> instance;

  void Awake() override;

  // One custom event with this name and these parameters; the service's
  // answer is not looked at.
  virtual void AddEngineEvent(const std::string& EventName, const std::map<std::string, std::string>& dictionary);
  // Hands "EventName levelNum" to the dispatcher's Firebase hook and the log; sends nothing.
  void AddFirebaseEvent(const std::string& EventName, std::int32_t levelNum);
};
