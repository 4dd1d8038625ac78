#pragma once
// The dispatcher of the ad-related analytics events. Only the engine's
// analytics service is wired: with ENGINE the events go there, with NONE a
// log line says so, and the other backends send nothing.
#include <cstdint>
#include <string>

#include "engine/core/engine.h"

enum class AnalyticsType : std::int32_t {
  ENGINE = 0,
  FIREBASE = 1,
  FACEBOOK = 2,
  NONE = 3,
};

class ZelkAnalysisManager : public kv::Component {
 public:
  static inline kv::Ref<ZelkAnalysisManager> Instance;
  bool isFirstTime = true;
  bool isFirebaseInitialized = false;
  AnalyticsType analyticsType = AnalyticsType::ENGINE;

  ZelkAnalysisManager();
  void Awake() override;
  // Whatever the designer chose, the engine backend is used.
  void OnEnable() override;

  // "Ads_Analysis" with the application version → adType.
  void AdAnalysis(std::string adType);
  void CustomeAdAnalysis(std::string adType);
  // "Mini_Events" with "Events" → eventType.
  void miniEvents(std::string eventType);
  void LogFirebaseEvent(const std::string& text);
  void LogLevelEvent(const std::string& text);
  void firebaseAnalysis() {}
  void facebookAnalysis() {}
  void InitCallback() {}
  void GameVersion() {}

 private:
  // True when the selected backend is the engine's; logs for NONE.
  bool engineSelected();
  void logNoneSelected();
};
