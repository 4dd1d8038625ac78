#pragma once
// The result screen: win or loss panel, the rewards drawn and paid, stars
// recorded and shown slot by slot, the next level unlocked after a first
// win, the rate prompt, skip-level for gold, and the controls that leave.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/designer_list.h"
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"

class GameOverMenuManager : public kv::Component {
 public:
  kv::Ref<kv::GameObject> WinUI;
  kv::Ref<kv::GameObject> FailUI;
  kv::Ref<kv::GameObject> SkipUI;
  kv::Ref<kv::GameObject> skipButton;
  kv::Ref<kv::GameObject> RateUsUI;
  kv::Ref<kv::Component> currentCarController;  // not used
  std::int32_t starsCount = 0;
  kv::Ref<kv::Text> goldReward;
  kv::Ref<kv::Text> freeMode;
  kv::Ref<kv::GameObject> failedReason;
  std::string winOrLose;
  kv::Ref<kv::Component> rcMobileButton;  // not used
  kv::List<kv::Ref<kv::Image>> starsList;
  kv::List<std::shared_ptr<kv::Texture>> starsSpriteList;  // 0: earned, 1: empty
  std::int32_t lastLevel = 0;
  kv::Ref<kv::GameObject> GameOverMenu;
  kv::Ref<kv::GameObject> ViewAdvertisment;

  static constexpr int kSkipPrice = 500;
  // Real seconds after the screen is shown to the first star slot, and between slots.
  static constexpr double kFirstStarSeconds = 1.0;
  static constexpr double kNextStarSeconds = 0.5;

  GameOverMenuManager();
  void OnEnable() override;  // the show handler

  void ShowAd();
  void setStars();
  void Retry();
  void Continue();
  void NextLevel();
  void skipButtonClick();
  void skipLevelYesClick();
  void skipLevelNoClick();
  void closeRateUs();
  void RateUSURL();
  void NeverShoRateUS();

  static std::string FloatToTime(float toConvert, const std::string& format);

 private:
  bool lastLevelMega_ = false;  // lastLevel is a mega level (its stars follow the career ones)
  kv::Routine fillStars();
  void sendEvent(const std::string& name, const std::map<std::string, std::string>& params = {});
};

// Loads the level scene of the profile's environment (1, 2 or 3; any other
// value loads nothing). Shared by the result screen and the pause menu.
void loadEnvironmentScene(kv::Engine& engine);
