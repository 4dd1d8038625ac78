/*
 * Filters ad and mini events by the selected backend before they reach the engine's analytics
 * service. The sending methods ask engineSelected first and return without sending unless it
 * answers true. The level and Firebase hooks only log when the backend is NONE.
 */
#include "game/analytics/zelk_analysis_manager.h"

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"

ZelkAnalysisManager::ZelkAnalysisManager() {
  expose("AdAnalysis", &ZelkAnalysisManager::AdAnalysis);
  expose("CustomeAdAnalysis", &ZelkAnalysisManager::CustomeAdAnalysis);
  expose("miniEvents", &ZelkAnalysisManager::miniEvents);
  expose("firebaseAnalysis", &ZelkAnalysisManager::firebaseAnalysis);
  expose("facebookAnalysis", &ZelkAnalysisManager::facebookAnalysis);
  expose("InitCallback", &ZelkAnalysisManager::InitCallback);
  expose("GameVersion", &ZelkAnalysisManager::GameVersion);
}

void ZelkAnalysisManager::Awake() {
  Instance = this;
  engine().dontDestroyOnLoad(gameObject());
}

// Runs on each enable, so a backend assigned from elsewhere lasts only until the component is next
// enabled.
void ZelkAnalysisManager::OnEnable() { analyticsType = AnalyticsType::ENGINE; }

void ZelkAnalysisManager::logNoneSelected() { engine().log().info("No analytics sent"); }

// False has two meanings: NONE also writes a log line, while FIREBASE and FACEBOOK are refused
// silently.
bool ZelkAnalysisManager::engineSelected() {
  if (analyticsType == AnalyticsType::NONE) {
    logNoneSelected();
    return false;
  }
  return analyticsType == AnalyticsType::ENGINE;
}

void ZelkAnalysisManager::AdAnalysis(std::string adType) {
  if (!engineSelected()) return;
  // The version serves as the parameter name, so each release reports its ad types under its own
  // key.
  const std::string version = engine().services().systemInfo->appVersion();
  (void)engine().services().analytics->customEvent("Ads_Analysis", {{version, adType}});
}

void ZelkAnalysisManager::CustomeAdAnalysis(std::string adType) { AdAnalysis(std::move(adType)); }

void ZelkAnalysisManager::miniEvents(std::string eventType) {
  if (!engineSelected()) return;
  (void)engine().services().analytics->customEvent("Mini_Events", {{"Events", eventType}});
}

// The text is ignored whatever the backend, which is why this tests for NONE directly instead of
// calling engineSelected.
void ZelkAnalysisManager::LogFirebaseEvent(const std::string&) {
  if (analyticsType == AnalyticsType::NONE) logNoneSelected();
}

void ZelkAnalysisManager::LogLevelEvent(const std::string&) {
  if (analyticsType == AnalyticsType::NONE) logNoneSelected();
}
