// The analytics sender, the ad-event dispatcher, the catalogue singleton and
// the low-end device check, against the engine's analytics service.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "game/ads/ad_constants.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/analytics/zelk_analysis_manager.h"
#include "game/analytics/zelk_device_settings.h"
#include "tests/support/test_world.h"

namespace {

using Params = std::map<std::string, std::string>;

// Copies the recorded events into name and parameter pairs, in the order the service holds them,
// so a test can compare the whole history with one EXPECT_EQ. It never clears the service, so a
// later call returns the earlier events as well.
std::vector<std::pair<std::string, Params>> sent(kv::test::TestWorld& w) {
  std::vector<std::pair<std::string, Params>> out;
  for (auto& e : w->services().analytics->events()) out.emplace_back(e.name, e.params);
  return out;
}

}  // namespace

TEST(EngineAnalyticsScript, ForwardsEachEventToTheServiceAndSurvivesSceneLoads) {
  kv::test::TestWorld w;
  w->registerScene("A", [](kv::Engine& e) { e.createObject("Sender").AddComponent<EngineAnalyticsScript>(); });
  w->registerScene("B", [](kv::Engine& e) { e.createObject("Other"); });
  w->loadSceneNow("A");
  w.frames(1);
  ASSERT_TRUE(EngineAnalyticsScript::instance);
  EngineAnalyticsScript::instance->AddEngineEvent("LevelEnd", {{"Level", "3"}, {"WinOrLoose", "Won"}});
  w->loadSceneNow("B");
  w.frames(1);
  ASSERT_TRUE(EngineAnalyticsScript::instance) << "the sender must outlive the first scene";
  EngineAnalyticsScript::instance->AddEngineEvent("Rate Us", {});
  // The name and the number are joined as "Level_4", and that text is looked for in the log only.
  // The exact list of two events below proves that this call adds nothing to the analytics
  // service.
  EngineAnalyticsScript::instance->AddFirebaseEvent("Level_", 4);
  EXPECT_EQ(sent(w), (std::vector<std::pair<std::string, Params>>{{"LevelEnd", {{"Level", "3"}, {"WinOrLoose", "Won"}}},
                                                                  {"Rate Us", {}}}));
  EXPECT_TRUE(w.logs().contains("Level_4"));
}

TEST(ZelkAnalysisManager, SendsAdShowingsByTheSelectedBackend) {
  kv::test::TestWorld w;
  // The version becomes the parameter's key rather than its value, which is why the expected pairs
  // read "2.7" then "ADMOB_STATIC".
  w->services().systemInfo->setAppVersion("2.7");
  w->registerScene("A", [](kv::Engine& e) { e.createObject("Zelk").AddComponent<ZelkAnalysisManager>(); });
  w->loadSceneNow("A");
  ZelkAnalysisManager& zelk = *ZelkAnalysisManager::Instance;
  EXPECT_EQ(zelk.analyticsType, AnalyticsType::ENGINE);

  zelk.AdAnalysis("ADMOB_STATIC");
  zelk.CustomeAdAnalysis("ADMOB_VIDEO");
  zelk.miniEvents("Spin");
  // Six calls are made here, two for each backend. None may reach the service, and only two log
  // lines are expected in total, so silence towards the service does not always come with a log
  // message.
  for (AnalyticsType silent : {AnalyticsType::FIREBASE, AnalyticsType::FACEBOOK, AnalyticsType::NONE}) {
    zelk.analyticsType = silent;
    zelk.AdAnalysis("ADMOB_REWARDED");
    zelk.miniEvents("Spin");
  }
  EXPECT_EQ(sent(w), (std::vector<std::pair<std::string, Params>>{{"Ads_Analysis", {{"2.7", "ADMOB_STATIC"}}},
                                                                  {"Ads_Analysis", {{"2.7", "ADMOB_VIDEO"}}},
                                                                  {"Mini_Events", {{"Events", "Spin"}}}}));
  EXPECT_EQ(w.logs().count("No analytics sent"), 2u);

  // NONE does not last: enabling the component selects the engine again.
  zelk.setEnabled(false);
  zelk.setEnabled(true);
  EXPECT_EQ(zelk.analyticsType, AnalyticsType::ENGINE);
  zelk.AdAnalysis("ADMOB_REWARDED");
  // The three events from before the loop and the one just sent, since the service keeps
  // everything.
  EXPECT_EQ(sent(w).size(), 4u);
}

TEST(ZelkDeviceSettings, LimitsAdsOnLowEndDevices) {
  struct Case {
    const char* os;
    int memoryMB;
    bool limited;
  };
  // Each limited row has a single cause. The first has plenty of memory, so only its system
  // version can trip the check. The next two bracket the memory limit: 1024 MB passes and 1023 MB
  // does not. A size of 0 must not count as below that limit.
  const Case cases[] = {
      {"Android OS 8.1.0 / API-27 (OPM1.171019.011)", 4096, true},
      {"Android OS 9 / API-28", 1024, false},
      {"Android OS 9 / API-28", 1023, true},
      {"Linux 6.1.0 x86_64", 16000, false},
      {"Linux 6.1.0 x86_64", 0, false},  // memory size unknown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " / " + std::to_string(c.memoryMB));
    // The flag is static and outlives each TestWorld, and the check never clears it. Without this
    // reset, the first row's true would carry over into the second row, which expects false.
    AdConstants::limitAds = false;
    kv::test::TestWorld w;
    // Both device values must be in place before the scene loads. The flag is read straight after
    // loadSceneNow with no frame in between, so the check has already run by then.
    w->services().systemInfo->setOperatingSystem(c.os);
    w->services().systemInfo->setSystemMemoryMB(c.memoryMB);
    w->registerScene("A", [](kv::Engine& e) { e.createObject("Device").AddComponent<ZelkDeviceSettings>(); });
    w->loadSceneNow("A");
    EXPECT_EQ(AdConstants::limitAds, c.limited);
  }
  // A later check on a capable device never clears the flag.
  kv::test::TestWorld w;
  w->services().systemInfo->setSystemMemoryMB(8192);
  AdConstants::limitAds = true;
  w->registerScene("A", [](kv::Engine& e) { e.createObject("Device").AddComponent<ZelkDeviceSettings>(); });
  w->loadSceneNow("A");
  EXPECT_TRUE(AdConstants::limitAds);
  // Puts the shared flag back so that tests run later in the same process do not start with ads
  // limited.
  AdConstants::limitAds = false;
}

TEST(AnalyticsManager, IsOneObjectAcrossScenesAndItsOperationsDoNothing) {
  kv::test::TestWorld w;
  w->registerScene("A", [](kv::Engine& e) { e.createObject("Empty"); });
  w->registerScene("B", [](kv::Engine& e) { e.createObject("AnalyticsManager").AddComponent<AnalyticsManager>(); });
  w->loadSceneNow("A");
  // Drops any reference left in the static, and scene A holds no manager either, so the next call
  // has to create one.
  AnalyticsManager::instance = nullptr;
  AnalyticsManager& made = AnalyticsManager::Instance(w.engine());
  EXPECT_EQ(made.gameObject().name, "AnalyticsManager");
  EXPECT_TRUE(made.TimeSpentAnalytics);
  w->loadSceneNow("B");  // its copy removes itself
  w.frames(1);
  ASSERT_EQ(&AnalyticsManager::Instance(w.engine()), &made);

  // Empties the log so that the last check covers only the operations below, not what creating the
  // manager or loading scenes may have written.
  w.logs().clear();
  made.HouseAds_SpecificGameEvent_Click("", "x");
  made.characterDeath(-1, 1 << 30);
  made.rewarded_watch(static_cast<rewardedstate>(99), -5, 0);
  made.LevelStatus(levelState::HIGH_LEVEL_ENDED, 7);
  made.inAppPurchaseAnalytics("gold", true);
  made.OnApplicationPause(true);
  made.OnApplicationQuit();
  // Calls operations by name, with no argument, a number, a bool and a string in turn. Each must
  // return true and still leave the events and the log empty.
  for (const auto& [op, arg] : std::vector<std::pair<std::string, kv::OpArg>>{
           {"MoreGamesQuit", {}}, {"otherads", 3}, {"InternetConnection", false}, {"crossPromotionAnalysis", "x"}})
    EXPECT_TRUE(made.callOperation(op, arg)) << op;
  EXPECT_TRUE(w->services().analytics->events().empty());
  EXPECT_TRUE(w.logs().records().empty());
}
