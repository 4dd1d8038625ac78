// The game's screens with the real ad policy over the SDK stand-in: a level
// unlocked by a watched ad, free gold from the showroom paid on claim, the
// menu interstitial from the second visit of the mode screen, an ad-free
// profile that never sees a banner or an interstitial, and a network that
// never fills, through every screen.
#include <gtest/gtest.h>

#include "adsdk/mobile_ads.h"
#include "content/session.h"
#include "game/ads/admob_ad_listener.h"
#include "game/ads/ads_manager.h"
#include "game/menus/congrats_popup.h"
#include "game/play/hud_menu_manager.h"
#include "tests/content/menus/menu_world.h"

namespace {

using menutest::MenuWorld;

// Every load fills after half a second; watched ads run two seconds.
void quickNetwork(MenuWorld& m, adsdk::Viewer viewer = adsdk::Viewer::Watch) {
  // The Boot scene's builder hands m.ads to the SDK setup, so these values have to be in place
  // before boot() runs.
  m.ads.sdk.fill = 1;
  m.ads.sdk.latencyMin = m.ads.sdk.latencyMax = 0.5;
  m.ads.sdk.countdown = 2;
  m.ads.sdk.viewer = viewer;
}

// Boots, lets the start-up loads answer, then enters the menus.
void bootWithAds(MenuWorld& m, const std::function<void(PlayerDataSerializeable&)>& profile = {}) {
  m.boot();
  // The profile is reached through PlayerDataController, which the boot scene brings up, so it can
  // be changed only after boot(). Changing it before enterMenus() lets the menus be built from the
  // new values.
  if (profile) profile(m.profile());
  m.w.seconds(3);
  m.enterMenus();
  m.w.frames(2);
}

TEST(AdFlows, AWatchedAdUnlocksLevelEightFromTheGrid) {
  for (adsdk::Viewer viewer : {adsdk::Viewer::Watch, adsdk::Viewer::Close}) {
    MenuWorld m;
    quickNetwork(m, viewer);
    // With 7 both unlocked and selected, level 8 is the next one, and its cell carries the badge.
    bootWithAds(m, [](PlayerDataSerializeable& p) { p.LastUnlockedLevel = p.currentSelectLevel = 7; });
    m.press("MenuCanvas/MainMenu/Play");
    m.press("MenuCanvas/ModeSelection/Career");
    const std::string cell = "MenuCanvas/LevelSelection/CareerGrid/Level08/";
    ASSERT_TRUE(m.ui.isActive(cell + "AdBadge")) << "a loaded rewarded ad marks the next level";
    m.press(cell + "AdBadge");
    ASSERT_EQ(m.ui.popup(), SubMenuNames::LEVEL_UNLOCK_POPUP);
    m.press("PopupCanvas/LevelUnlock/Frame/Card/Watch");
    EXPECT_EQ(adsdk::MobileAds::Of(m.w.engine()).showingFormat(), adsdk::Format::Rewarded);
    // Four seconds outlast the two-second countdown. A Watch viewer has the reward by then and the
    // level goes from 7 to 8; a Close viewer leaves without it and stays at 7.
    m.w.seconds(4);
    const bool watched = viewer == adsdk::Viewer::Watch;
    EXPECT_EQ(m.profile().LastUnlockedLevel, watched ? 8 : 7) << adsdk::toString(viewer);
    // saved() loads the profile file again, so this checks what was written to disk and not just
    // the value in memory.
    EXPECT_EQ(m.saved().LastUnlockedLevel, watched ? 8 : 7);
    EXPECT_EQ(AdsManager::isUnLockLevel, !watched) << "a cancelled unlock stays pending";
    if (watched) {
      EXPECT_EQ(m.profile().currentSelectLevel, 8) << "the unlocked level is selected";
      EXPECT_FALSE(m.ui.isActive(cell + "AdBadge"));
      EXPECT_FALSE(m.ui.isActive(cell + "Padlock"));
    }
  }
}

TEST(AdFlows, FreeGoldFromTheShowroomPaysOnClaim) {
  MenuWorld m;
  quickNetwork(m);
  bootWithAds(m);
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  ASSERT_EQ(m.ui.screen(), MenuNames::VEHICLE_MENU);
  const int gold = m.profile().PlayerGold;
  m.press("MenuCanvas/VehicleMenu/FreeGold");
  // The watched ad ends by itself after its two seconds, so no back key is needed before the popup
  // opens.
  m.w.seconds(3);
  ASSERT_EQ(m.ui.popup(), SubMenuNames::CONGRATS_POPUP);
  EXPECT_EQ(m.profile().PlayerGold, gold) << "paid on claim, not before";
  // The amount is read from the popup, so the sums below hold for whatever reward it carries.
  const int reward = m.ui.object("PopupCanvas/Congrats")->GetComponent<CongratsPopup>()->Reward;
  m.press("PopupCanvas/Congrats/Frame/Card/Claim");
  EXPECT_EQ(m.profile().PlayerGold, gold + reward);
  EXPECT_EQ(m.saved().PlayerGold, gold + reward);
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Gold"), std::to_string(gold + reward)) << "the top bar shows the old balance";
  EXPECT_EQ(m.ui.popup(), std::nullopt);
}

TEST(AdFlows, ModeScreenShowsItsInterstitialFromTheSecondVisit) {
  MenuWorld m;
  quickNetwork(m);
  bootWithAds(m);
  auto& sdk = adsdk::MobileAds::Of(m.w.engine());
  m.press("MenuCanvas/MainMenu/Play");
  m.w.seconds(1);
  EXPECT_EQ(sdk.stats().interstitials, 0) << "never on a profile's first visit";
  // The first visit has to set this flag and save it, since the interstitial is held back while it
  // is false.
  EXPECT_TRUE(m.saved().isNotFirstTime);
  // Back leads to the main menu, so the next Play press opens the mode screen a second time in the
  // same session.
  m.ui.backKey();
  m.w.frames(2);
  m.press("MenuCanvas/MainMenu/Play");
  m.w.seconds(1);
  EXPECT_EQ(sdk.stats().interstitials, 1);
}

// Walks the menus into career level 1 and lets the level end in a win.
void playLevelOne(MenuWorld& m, const std::function<void()>& eachFrame) {
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/Career");
  m.press("MenuCanvas/LevelSelection/CareerGrid/Level01/Current");
  m.w.frames(1);
  m.press("MenuCanvas/VehicleMenu/Play");
  // eachFrame runs inside the wait conditions, so the caller's check also covers the frames of the
  // scene change. A failed ASSERT leaves this helper only, and the calling test carries on.
  ASSERT_TRUE(m.w.until([&] { eachFrame(); return m.w->activeSceneName() == "MegaRamp_City"; }, 5));
  ASSERT_TRUE(m.w.until([&] { eachFrame(); return MConstants::isGameStarted; }, 30));
  // The win is declared directly, so the test needs no driving and depends on no course.
  HudMenuManager::instance->GameComplete();
  ASSERT_TRUE(m.w.until([&] {
    eachFrame();
    return HudMenuManager::instance->gameOverMenu->activeInHierarchy();
  }, 10));
  // 480 more frames after the result screen is up, so that an ad arriving late is still counted.
  for (int i = 0; i < 8 * 60; ++i) {
    eachFrame();
    m.w.frames(1);
  }
}

TEST(AdFlows, AnAdFreeProfileNeverSeesABannerOrAnInterstitial) {
  MenuWorld m(content::ShowroomKind::DriveOut, true);
  quickNetwork(m);
  bootWithAds(m, [](PlayerDataSerializeable& p) {
    p.isRemoveAds = true;
    p.isNotFirstTime = true;  // the mode screen would show its interstitial
  });
  int bannerFrames = 0;
  // Counts frames with a visible banner. Both pointers are tested because the listener or its
  // banner may not exist on a given frame.
  auto watch = [&] {
    AdmobAdListener* l = AdmobAdListener::instance.getIfAlive();
    if (l && l->bannerView && l->bannerView->IsVisible()) ++bannerFrames;
  };
  playLevelOne(m, watch);
  EXPECT_EQ(bannerFrames, 0);
  const auto stats = adsdk::MobileAds::Of(m.w.engine()).stats();
  EXPECT_EQ(stats.interstitials, 0);
  EXPECT_EQ(stats.appOpens, 0);
}

TEST(AdFlows, ANetworkThatNeverFillsPlaysTheDemoThroughEveryScreen) {
  // No MenuWorld is built here, and its constructor is what resets these statics for the other
  // tests.
  menutest::resetMenuStatics();
  // Declared before the session, so the folder is removed only after the session that writes to it
  // has been destroyed.
  kv::test::TempDir dir;
  content::SessionOptions options;
  options.dataDir = dir.path();
  options.seed = 3;
  options.autoplay = true;
  options.logToStderr = false;
  options.ads = "fill=0";
  content::GameSession session(options);
  ASSERT_TRUE(session.start());
  // The limit is 36000 frames of 1/60 s, or 600 seconds of game time; a session that finishes
  // sooner ends the loop.
  for (int i = 0; i < 60 * 600 && !session.finished(); ++i) session.frame(1.0 / 60);
  ASSERT_TRUE(session.finished());
  EXPECT_EQ(session.exitCode(), 0);
  EXPECT_NE(session.resultLine().find(R"("ads": {"interstitial": 0, "rewarded": 0, "appOpen": 0})"), std::string::npos)
      << session.resultLine();
  // Without this, the zeros above would also pass if the game had not asked for a single ad.
  EXPECT_GT(adsdk::MobileAds::Of(session.engine()).stats().loadFailures, 0);
}

}  // namespace
