/*
 * Registers the catalogue's operations by name so that controls can be bound to them. Operations
 * taking two or more arguments, such as characterDeath or LevelStatus, are left out and can only
 * be called from code.
 */
#include "game/analytics/analytics_manager.h"

AnalyticsManager::AnalyticsManager() {
  // The operations a control can be bound to (none or one argument).
  expose("MoreGamesQuit", &AnalyticsManager::MoreGamesQuit);
  // The quoted text is what gets registered, independently of the C++ name, so renaming a method
  // does not rename its entry.
  expose("MoreGamesCancel", &AnalyticsManager::MoreGamesCancel);
  expose("MoreGamesMore", &AnalyticsManager::MoreGamesMore);
  expose("PrivacyPolicyConsentYes", &AnalyticsManager::PrivacyPolicyConsentYes);
  expose("PrivacyPolicyConsentNo", &AnalyticsManager::PrivacyPolicyConsentNo);
  expose("PrivacyPolicyDocumentReading", &AnalyticsManager::PrivacyPolicyDocumentReading);
  // Single arguments may differ in type: this one takes a string, otherads an integer and
  // InternetConnection a bool.
  expose("HouseAdsNameEvent", &AnalyticsManager::HouseAdsNameEvent);
  expose("otherads", &AnalyticsManager::otherads);
  expose("adsServed", &AnalyticsManager::adsServed);
  expose("currentVersion", &AnalyticsManager::currentVersion);
  expose("GameStartStatus", &AnalyticsManager::GameStartStatus);
  expose("InternetConnection", &AnalyticsManager::InternetConnection);
  expose("characterUnlock", &AnalyticsManager::characterUnlock);
  expose("userTimeSpent", &AnalyticsManager::userTimeSpent);
  expose("rateus", &AnalyticsManager::rateus);
  expose("moregames", &AnalyticsManager::moregames);
  expose("AdsLoadStatus", &AnalyticsManager::AdsLoadStatus);
  expose("InHouseLoadStatus", &AnalyticsManager::InHouseLoadStatus);
  expose("languageSelect", &AnalyticsManager::languageSelect);
  expose("MatchesWon", &AnalyticsManager::MatchesWon);
  expose("MatchesLoss", &AnalyticsManager::MatchesLoss);
  expose("NeverAskAgainForRemoveAds", &AnalyticsManager::NeverAskAgainForRemoveAds);
  expose("crossPromotionAnalysis", &AnalyticsManager::crossPromotionAnalysis);
}
