#pragma once
// MODE_SELCT_MENU: free drive, the career and the mega-ramp series. The
// mega-ramp button stays covered by its lock overlay until career level 5 is
// open; a menu interstitial may be offered when the screen opens.
#include "engine/core/engine.h"

class ModeSelectionMenu : public kv::Component {
 public:
  kv::Ref<kv::GameObject> endlessModeInfo;  // explains the locked mode
  kv::Ref<kv::GameObject> lockOverlay;      // covers the locked mode's button

  ModeSelectionMenu();
  void OnEnable() override;

  void SelectMode(int id);
  void LoadLevel(int id);
  void showEndlessLockInfo();
  void hideEndlessLockInfo();
  void showAd();
};
