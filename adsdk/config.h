#pragma once
// How the simulated ad network behaves. Every field has a key; the same keys
// serve content/data/ads.json and `--ads key=value,...`.
//
//   fill            share of loads that fill, 0..1
//   latencyMin/Max  seconds a load takes (uniform between them)
//   expiry          seconds a loaded full-screen ad stays showable
//   noFill, networkError, timeout   weights of the three errors of a failed load
//   timeoutAfter    seconds until a load fails with "Timeout"
//   startupLatency  seconds until the start-up completion
//   adapters        mediation adapters and their states: "Name:1|Other:0"
//   rewardType, rewardAmount        the reward of a rewarded ad
//   countdown       seconds a full-screen ad runs before it counts as watched
//   viewer          who closes full-screen ads: watch | close | never | fail |
//                   random (watch, close or fail) | player (the window's close control)
//   closeAfter      seconds after which the "close" viewer closes
//   lateReward      share of watched rewarded ads whose reward notice comes after the close
//   lateRewardDelay seconds by which such a reward notice trails the close
//   seed            seed of the SDK's own random source
//   clock           engine (the engine's unscaled clock: reproducible headless runs) | real
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "adsdk/types.h"

namespace adsdk {

enum class Viewer { Watch, Close, Never, Fail, Random, Player };
const char* toString(Viewer v);
std::optional<Viewer> parseViewer(const std::string& text);

enum class ClockSource { Engine, Real };

struct SdkConfig {
  double fill = 0.9;
  double latencyMin = 0.5;
  double latencyMax = 2.0;
  double expiry = 3600;
  double noFill = 6, networkError = 3, timeout = 1;
  double timeoutAfter = 8;
  double startupLatency = 0.5;
  std::vector<std::pair<std::string, AdapterState>> adapters{{"PrimaryNetwork", AdapterState::Ready}};
  std::string rewardType = "coins";
  double rewardAmount = 1;
  double countdown = 5;
  Viewer viewer = Viewer::Watch;
  double closeAfter = 1;
  double lateReward = 0;
  double lateRewardDelay = 0.3;
  unsigned long long seed = 1;
  ClockSource clock = ClockSource::Engine;

  // Sets one key from its text. Returns false with the reason in error when
  // the key is unknown or the value does not parse or is out of range.
  bool set(const std::string& key, const std::string& value, std::string& error);
  static bool knows(const std::string& key);
  // Checks what single keys cannot (latencyMin not above latencyMax, some adapter).
  bool validate(std::string& error) const;
};

// Splits "key=value,key=value" into pairs; false with the reason when an item has no '='.
bool splitOverrides(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                    std::string& error);

}  // namespace adsdk
