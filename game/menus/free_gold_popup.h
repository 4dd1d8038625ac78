#pragma once
// FREE_GOLD_POPUP: the offer of free gold for a watched rewarded ad. A
// successful ad opens CONGRATS_POPUP through the ad policy.
#include "engine/core/engine.h"

class FreeGoldPopup : public kv::Component {
 public:
  FreeGoldPopup();
  // The offer's confirm control.
  void WatchAd();
};
