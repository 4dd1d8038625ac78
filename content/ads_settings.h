#pragma once
// The ads configuration, edited by hand in content/data/ads.json and
// overridable on the command line with `--ads key=value,...`. One flat
// object; the SDK stand-in's keys are listed in adsdk/config.h, and the
// game's own are:
//   appId, bannerId, staticId, interstitialId, rewardedId, nativeBannerId,
//   appOpenId          the game's ad unit ids (test mode swaps in the SDK's
//                      published test units)
//   testMode, removeAds  the ad policy's two switches (true / false)
//   bannerPosition, nativeBannerPosition  SDK position codes 0-6
//   probeUrl           address of the connectivity probe (HTTP GET, 6 s time-out)
// Unknown keys and values that do not parse stop start-up with the file and
// the key named.
#include <stdexcept>
#include <string>

#include "adsdk/config.h"
#include "engine/core/engine.h"

namespace content {

class AdsSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AdsSettings {
  adsdk::SdkConfig sdk;
  std::string appId, bannerId, staticId, interstitialId, rewardedId, nativeBannerId, appOpenId;
  bool testMode = false;
  bool removeAds = false;
  int bannerPosition = 0;
  int nativeBannerPosition = 4;
  std::string probeUrl = "http://example.com/";
  bool viewerSet = false;  // the command line named a viewer
  bool clockSet = false;   // ... or a clock

  // Sets one key; throws AdsSettingsError naming where the value came from.
  void set(const std::string& key, const std::string& value, const std::string& where);
};

// Reads the file (a missing file is an error) and then applies overrides
// ("key=value,key=value"; empty for none).
AdsSettings loadAdsSettings(const std::string& path, const std::string& overrides = "");
// The built-in content folder's ads.json.
AdsSettings loadDefaultAdsSettings(const std::string& overrides = "");
// The engine's content folder's ads.json.
AdsSettings loadAdsSettings(kv::Engine& engine, const std::string& overrides = "");

}  // namespace content
