#include "game/analytics/engine_analytics_script.h"

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "game/analytics/zelk_analysis_manager.h"

// Kept across scene loads from creation on, so that a scene change before
// the first frame (a run that enters a level directly) does not lose it.
void EngineAnalyticsScript::Awake() {
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

void EngineAnalyticsScript::AddEngineEvent(const std::string& EventName,
                                           const std::map<std::string, std::string>& dictionary) {
  (void)engine().services().analytics->customEvent(EventName, dictionary);
}

void EngineAnalyticsScript::AddFirebaseEvent(const std::string& EventName, std::int32_t levelNum) {
  const std::string text = EventName + std::to_string(levelNum);
  if (ZelkAnalysisManager::Instance) ZelkAnalysisManager::Instance->LogFirebaseEvent(text);
  engine().log().info(text);
}
