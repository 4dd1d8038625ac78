#pragma once
// What the menu and showroom tests share: a recording analytics sender, a
// scripted ad policy, and a world with the profile store and a bare hub whose
// screens and popups are empty objects the tests fill.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/profile_store_builder.h"
#include "engine/ui/ui.h"
#include "game/ads/ads_manager.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/menus/main_menu_manager.h"
#include "game/menus/out_of_cash_menu.h"
#include "game/state/mconstants.h"
#include "game/state/profile_file.h"
#include "tests/support/test_world.h"

namespace menutest {

struct SentEvent {
  std::string name;
  std::map<std::string, std::string> parameters;
  bool operator==(const SentEvent&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const SentEvent& e) {
  os << e.name << " {";
  for (auto& [k, v] : e.parameters) os << k << ": " << v << ", ";
  return os << "}";
}

class RecordingAnalytics : public EngineAnalyticsScript {
 public:
  std::vector<SentEvent> events;
  void Awake() override { instance = this; }
  void AddEngineEvent(const std::string& name, const std::map<std::string, std::string>& parameters) override {
    events.push_back({name, parameters});
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }
};

// An ad policy whose answers the test sets and whose calls it counts.
class FakeAds : public AdsManager {
 public:
  bool menuAdReady = false;
  bool rewardedReady = false;
  std::map<std::string, int> calls;

  void Awake() override { instance = this; }
  void RequestBanner() override { ++calls["RequestBanner"]; }
  void RemoveBanner() override { ++calls["RemoveBanner"]; }
  void ShowHideNativeAd(bool) override { ++calls["ShowHideNativeAd"]; }
  void setPosition(bool) override { ++calls["setPosition"]; }
  void RequestInterstitial() override { ++calls["RequestInterstitial"]; }
  bool isMenuAdReadyToShow() override { return menuAdReady; }
  void showChartBoostInterstial() override { ++calls["showChartBoostInterstial"]; }
  bool isGamePlayAdReadyToShow() override { return false; }
  void ShowPlacementAd() override { ++calls["ShowPlacementAd"]; }
  void ShowPauseUnityAd() override { ++calls["ShowPauseUnityAd"]; }
  bool ShowPlacementAdForReset() override { return false; }
  void showAdmob() override { ++calls["showAdmob"]; }
  bool isAdReady() override { return rewardedReady; }
  void ShowRewardedAdd() override { ++calls["ShowRewardedAdd"]; }
  void NoRewardedAdAvailable() override { ++calls["NoRewardedAdAvailable"]; }
  void admobRewardedAdCallBack(bool) override { ++calls["admobRewardedAdCallBack"]; }
};

// The process-wide statics the menus read, as on a fresh run.
inline void resetStatics() {
  MConstants::ResetForNewRun();
  MainMenuManagerFlags::isRankUp = false;
  MainMenuManagerFlags::isGoToGrage = false;
  MainMenuManagerFlags::isGoToCampaign = false;
  MainMenuManagerFlags::isGoToMega = false;
  OutOfCashMenu::isCarBuy = false;
  OutOfCashMenu::isUpgrade = false;
  AdsManager::isUnLockLevel = false;
  AdsManager::isRevive = false;
}

// A world whose first scene holds the long-lived objects (profile store,
// analytics sender, optionally the ad policy) and whose "Hub" scene holds a
// MainMenuManager with labels, four screens and thirteen popups.
struct HubOptions {
  bool withAds = false;
  bool withAnalytics = true;
};

class HubWorld {
 public:
  using Options = HubOptions;
  using Setup = std::function<void(HubWorld&, kv::Engine&)>;

  kv::test::TestWorld w;
  PlayerDataController* store = nullptr;
  RecordingAnalytics* analytics = nullptr;
  FakeAds* ads = nullptr;
  MainMenuManager* hub = nullptr;
  std::vector<kv::GameObject*> screens, popups;
  kv::Text *gold = nullptr, *cash = nullptr, *rank = nullptr;

  explicit HubWorld(Options options = {}) {
    resetStatics();
    w->registerScene("Boot", [this, options](kv::Engine& e) {
      store = &content::buildProfileStore(e);
      if (options.withAnalytics) {
        auto& go = e.createObject("Analytics");
        analytics = &go.AddComponent<RecordingAnalytics>();
        e.dontDestroyOnLoad(go);
      }
      if (options.withAds) {
        auto& go = e.createObject("Ads");
        ads = &go.AddComponent<FakeAds>();
        e.dontDestroyOnLoad(go);
      }
    });
    w->registerScene("Hub", [this](kv::Engine& e) { buildHub(e); });
    w->registerScene("MegaRamp_City", [](kv::Engine& e) { e.createObject("Level"); });
    w->registerScene("UIScene", [](kv::Engine& e) { e.createObject("Menus"); });
    w->loadSceneNow("Boot");
    pinCatalogue(profile());
  }

  // Fixed vehicle and environment figures, so tests do not follow the
  // designer's data: unlock 0, 1000, 2500, 5000, 8000 gold; upgrades 1500,
  // 2000, 2500, 3000, 4000 cash; environments 0, 1500, 3000 gold.
  static void pinCatalogue(PlayerDataSerializeable& p) {
    const int unlock[] = {0, 1000, 2500, 5000, 8000}, upgrade[] = {1500, 2000, 2500, 3000, 4000};
    p.CarsList.clear();
    for (int i = 0; i < 5; ++i)
      p.CarsList.push_back({i + 1, unlock[i], upgrade[i], 0, 120.0f + 4 * i, 22.0f + 2 * i, 55.0f + 2 * i,
                            40.0f + 5 * i, i > 0, false});
    p.envioronmentList = {{1, 0, false}, {2, 1500, true}, {3, 3000, true}};
  }

  PlayerDataSerializeable& profile() { return store->playerData; }
  // The profile as saved in GameState.Gd.
  PlayerDataSerializeable saved() {
    ProfileFile file(w.log());
    auto loaded = file.load(store->path());
    EXPECT_EQ(loaded.status, ProfileLoad::Status::Loaded);
    return loaded.profile;
  }

  // Builds the hub scene; setup adds what the test needs (runs inside the
  // scene's construction, after the hub and its objects exist).
  void enter(Setup setup = {}) {
    setup_ = std::move(setup);
    w->loadSceneNow("Hub");
  }

  kv::GameObject& screen(MenuNames m) { return *screens.at(static_cast<std::size_t>(m)); }
  kv::GameObject& popup(SubMenuNames m) { return *popups.at(static_cast<std::size_t>(m)); }
  // One press of the back key (a tap is down for one frame, up at the next).
  void backKey() {
    w->input().tapKey(kv::Key::Escape);
    w.frames(2);
  }

 private:
  void buildHub(kv::Engine& e) {
    auto& hubObject = e.createObject("Hub");
    hub = &hubObject.AddComponent<MainMenuManager>();
    auto& labels = e.createObject("Labels");
    gold = &e.createObject("Gold", &labels).AddComponent<kv::Text>();
    cash = &e.createObject("Cash", &labels).AddComponent<kv::Text>();
    rank = &e.createObject("Rank", &labels).AddComponent<kv::Text>();
    hub->PlayerGoldText = gold;
    hub->PlayerCashText = cash;
    hub->PlayerRankText = rank;
    screens.clear();
    popups.clear();
    for (int i = 0; i < 4; ++i) {
      auto& s = e.createObject("Screen" + std::to_string(i));
      s.SetActive(false);
      screens.push_back(&s);
      hub->menusList.push_back(&s);
    }
    for (int i = 0; i < 13; ++i) {
      auto& p = e.createObject("Popup" + std::to_string(i));
      p.SetActive(false);
      popups.push_back(&p);
      hub->subMenusList.push_back(&p);
    }
    if (setup_) setup_(*this, e);
  }
  Setup setup_;
};

}  // namespace menutest
