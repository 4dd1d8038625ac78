#pragma once
// The wide catalogue of analytics operations the screens and designer-bound
// controls may name. None of them reports anything: every event the game
// sends goes through EngineAnalyticsScript or ZelkAnalysisManager. Each
// returns at once, whatever its arguments.
#include <cstdint>
#include <string>

#include "game/common/generic_singleton.h"

enum class rewardedstate : std::int32_t {
  FREE_COINS = 0,
  EXTRA_LIFE = 1,
  POWER_INCREASE = 2,
  HEALTH_INCREASE = 3,
  UNLOCK_LEVEL = 4,
  NO_VIDEO = 5,
  UNLOCK_PLAYER = 6,
  DOUBLE_COINS = 7,
};

enum class levelState : std::int32_t {
  LEVEL_STARTED = 0,
  LEVEL_ENDED = 1,
  HIGH_LEVEL_STARTED = 2,
  HIGH_LEVEL_ENDED = 3,
  OTHER_MODES = 4,
};

class AnalyticsManager : public GenericSingletonClass<AnalyticsManager> {
 public:
  bool TimeSpentAnalytics = true;

  AnalyticsManager();

  void MoreGamesQuit() {}
  void MoreGamesCancel() {}
  void MoreGamesMore() {}
  void PrivacyPolicyConsentYes() {}
  void PrivacyPolicyConsentNo() {}
  void PrivacyPolicyDocumentReading() {}
  void HouseAdsNameEvent(std::string /*name*/) {}
  void HouseAds_SpecificGameEvent_Click(std::string /*name*/, std::string /*input*/) {}
  void otherads(std::int32_t /*adcompany*/) {}
  void adsServed(std::string /*type*/) {}
  void currentVersion() {}
  void GameStartStatus() {}
  void InternetConnection(bool /*check*/) {}
  void characterUnlock(std::int32_t /*characterId*/) {}
  void characterDeath(std::int32_t /*levelId*/, std::int32_t /*characterId*/) {}
  void miniEvents(std::string /*events*/, std::string /*status*/) {}
  void userTimeSpent() {}
  void rewarded_watch(rewardedstate /*gamestate*/, std::int32_t /*playerID*/, std::int32_t /*levelno*/) {}
  void LevelStatus(levelState /*levelstate*/, std::int32_t /*levelNumber*/) {}
  void rateus() {}
  void moregames() {}
  void AdsLoadStatus(std::string /*loc*/) {}
  void InHouseLoadStatus(std::string /*loc*/) {}
  void languageSelect(std::string /*lang*/) {}
  void inAppPurchaseAnalytics(std::string /*itemName*/, bool /*status*/) {}
  void AutoFire(std::string /*itemName*/, bool /*status*/) {}
  void MatchesWon() {}
  void MatchesLoss() {}
  void NeverAskAgainForRemoveAds() {}
  void crossPromotionAnalysis(std::string /*status*/) {}
  // The application quits; and it goes to the background or comes back.
  void OnApplicationQuit() {}
  void OnApplicationPause(bool /*paused*/) override {}
};
