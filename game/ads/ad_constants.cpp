/*
 * Answers the yes/no gate questions from the preference store and resets the shared static ad
 * state. The public gate methods are names over two helpers, one that reads a key and one that
 * writes 0 and saves. Nothing here opens a closed gate again: the reset touches the static fields
 * alone and leaves the stored preferences as they are.
 */
#include "game/ads/ad_constants.h"

#include "engine/services/platform.h"
#include "engine/services/prefs.h"

namespace {
bool gateOpen(const kv::PreferenceStore& prefs, const char* key) { return prefs.GetInt(key, 1) == 1; }
// Saves right after the write, so the closed gate does not wait for some later save.
void closeGate(kv::PreferenceStore& prefs, const char* key) {
  prefs.SetInt(key, 0);
  prefs.Save();
}
}  // namespace

bool AdConstants::shouldDisplayAds(const kv::PreferenceStore& prefs) { return gateOpen(prefs, ADS_KEY); }
void AdConstants::disableAds(kv::PreferenceStore& prefs) { closeGate(prefs, ADS_KEY); }
bool AdConstants::shouldDisplayRateMenu(const kv::PreferenceStore& prefs) { return gateOpen(prefs, RATE_KEY); }
void AdConstants::userHasRatedApp(kv::PreferenceStore& prefs) { closeGate(prefs, RATE_KEY); }
bool AdConstants::shouldDisplayCPMenu(const kv::PreferenceStore& prefs) { return gateOpen(prefs, CP_MENU_KEY); }
void AdConstants::userHasClickedCrossPromo(kv::PreferenceStore& prefs) { closeGate(prefs, CP_MENU_KEY); }
bool AdConstants::userConsentFunc(const kv::PreferenceStore& prefs) { return gateOpen(prefs, USER_CONSENT_KEY); }

bool AdConstants::checkPackageAppIsPresent(const kv::Platform& platform, const std::string& package) {
  for (const std::string& installed : platform.installedPackages())
    if (installed == package) return true;
  return false;
}

// Statics live as long as the process, so a second run inside it would inherit them. A field added
// to the struct needs its initial value repeated here.
void AdConstants::ResetForNewRun() {
  currentState = States::OnGameOver;
  packageName.clear();
  adAfterPlay = 0;
  sawRewarded = false;
  isfirstTime = true;
  isLowEndDevice = false;
  limitAds = false;
  showAd = false;
  showBannerAd = false;
  isRewardedAd = false;
  sawRewardedAd = false;
  IsAdWasShowing = false;
  sawCompleteRewardedAd = false;
  adSwitch = 1;
  shouldBannerShowInMatch = 1;
  isUiOverNgui = false;
  shouldShowRateMenu = true;
}
