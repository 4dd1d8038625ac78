// The back key in the real menu scene: every popup and overlay takes it
// before the screens do, and while a full-screen ad shows it goes to the ad
// (closing it where the ad allows) and never to the menus under it.
#include <gtest/gtest.h>

#include <functional>

#include "adsdk/mobile_ads.h"
#include "game/ads/admob_ad_listener.h"
#include "game/ads/ads_manager.h"
#include "tests/content/menus/menu_world.h"

namespace {

using menutest::MenuWorld;

TEST(MenuBackKey, EveryPopupAndOverlayTakesItBeforeTheScreens) {
  struct Overlay {
    const char* name;
    std::function<void(MenuWorld&)> open;
    const char* object;  // what the back key closes
    MenuNames screen;    // and what stays under it
  };
  const Overlay overlays[] = {
      {"board of bests", [](MenuWorld& m) { m.press("MenuCanvas/MainMenu/Leaderboard"); }, "PopupCanvas/BestsBoard",
       MenuNames::MAIN_MENU},
      {"promotion panel", [](MenuWorld& m) { m.press("MenuCanvas/MainMenu/OurGames"); }, "PopupCanvas/CrossPromotion",
       MenuNames::MAIN_MENU},
      {"mode screen's explanation",
       [](MenuWorld& m) {
         m.press("MenuCanvas/MainMenu/Play");
         m.press("MenuCanvas/ModeSelection/MegaRamp/LockOverlay");
       },
       "MenuCanvas/ModeSelection/EndlessModeInfo", MenuNames::MODE_SELCT_MENU},
  };
  for (const Overlay& o : overlays) {
    SCOPED_TRACE(o.name);
    MenuWorld m;
    m.bootIntoMenus();
    o.open(m);
    ASSERT_TRUE(m.ui.isActive(o.object));
    m.ui.backKey();
    EXPECT_FALSE(m.ui.isActive(o.object)) << "the overlay stayed";
    EXPECT_EQ(m.ui.popup(), std::nullopt) << "the back key went past the overlay";
    EXPECT_EQ(m.ui.screen(), o.screen);
    if (std::string(o.name) == "promotion panel") {
      EXPECT_TRUE(m.ui.isActive("MenuCanvas/MainMenu/OurGames")) << "the panel cannot be opened again";
    }
    m.ui.backKey();  // then the screens as before
    EXPECT_EQ(m.ui.popup(), o.screen == MenuNames::MAIN_MENU ? std::optional(SubMenuNames::EXIT) : std::nullopt);
  }

  // Each of the hub's popups, over the level grid: closed, the grid stays.
  for (int i = 0; i <= static_cast<int>(SubMenuNames::EXIT); ++i) {
    const auto popup = static_cast<SubMenuNames>(i);
    SCOPED_TRACE(toString(popup));
    MenuWorld m;
    m.bootIntoMenus();
    m.press("MenuCanvas/MainMenu/Play");
    m.press("MenuCanvas/ModeSelection/Career");
    const auto grid = m.ui.screen();
    MainMenuManager::Instance->showSubMenu(popup);
    m.w.frames(1);
    m.ui.backKey();
    EXPECT_EQ(m.ui.popup(), std::nullopt);
    EXPECT_FALSE(MainMenuManager::Instance->subMenusList[static_cast<std::size_t>(i)]->activeSelf());
    EXPECT_EQ(m.ui.screen(), grid);
  }
}

// Menus over an ad network whose ads stay up until the player leaves them.
void bootWithPatientAds(MenuWorld& m) {
  m.ads.sdk.fill = 1;
  m.ads.sdk.latencyMin = m.ads.sdk.latencyMax = 0.5;
  m.ads.sdk.countdown = 2;
  m.ads.sdk.viewer = adsdk::Viewer::Never;
  m.boot();
  m.profile().isNotFirstTime = true;  // the mode screen shows its interstitial
  m.profile().LastUnlockedLevel = m.profile().currentSelectLevel = 3;
  m.w.seconds(3);
  m.enterMenus();
  m.w.frames(2);
}

TEST(MenuBackKey, AFullScreenAdTakesTheBackKeyAndTheMenusUnderItDoNotMove) {
  struct Case {
    const char* name;
    std::function<void(MenuWorld&)> start;  // leaves the ad on screen
    adsdk::Format format;
    bool closesAtOnce;  // a rewarded ad only once its reward is earned
    std::optional<SubMenuNames> popupAfter;
  };
  const Case cases[] = {
      {"the mode screen's interstitial", [](MenuWorld& m) { m.press("MenuCanvas/MainMenu/Play"); m.w.seconds(1); },
       adsdk::Format::Interstitial, true, std::nullopt},
      {"a level-unlock ad over the grid",
       [](MenuWorld& m) {
         m.press("MenuCanvas/MainMenu/Play");
         m.w.seconds(1);
         adsdk::MobileAds::Of(m.w.engine()).closeShowing();  // the mode screen's interstitial
         m.w.seconds(1);
         m.press("MenuCanvas/ModeSelection/Career");
         m.press("MenuCanvas/LevelSelection/CareerGrid/Level04/AdBadge");
         m.press("PopupCanvas/LevelUnlock/Frame/Card/Watch");
       },
       adsdk::Format::Rewarded, false, std::nullopt},
      {"free gold on the main menu",
       [](MenuWorld& m) {
         m.press("MenuCanvas/TopBar/FreeGold");
         m.press("PopupCanvas/FreeGold/Frame/Card/Watch");
       },
       adsdk::Format::Rewarded, false, SubMenuNames::CONGRATS_POPUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWorld m;
    bootWithPatientAds(m);
    auto& sdk = adsdk::MobileAds::Of(m.w.engine());
    c.start(m);
    ASSERT_EQ(sdk.showingFormat(), c.format);
    const auto screen = m.ui.screen();
    const auto popup = m.ui.popup();
    const std::size_t stack = MainMenuManager::Instance->menusStack.size();
    m.ui.backKey();
    if (!c.closesAtOnce) m.ui.backKey();
    EXPECT_EQ(m.ui.screen(), screen) << "the menus moved under the ad";
    EXPECT_EQ(MainMenuManager::Instance->menusStack.size(), stack);
    EXPECT_EQ(m.ui.popup(), popup) << "a popup opened or closed under the ad";
    EXPECT_EQ(sdk.isShowing(), !c.closesAtOnce);
    if (!c.closesAtOnce) {
      m.w.seconds(2.5);  // the reward is earned; now the back key closes the ad
      ASSERT_TRUE(sdk.isShowing());
      m.ui.backKey();
      EXPECT_FALSE(sdk.isShowing());
      m.w.frames(3);
      EXPECT_EQ(m.ui.screen(), screen);
      EXPECT_EQ(m.ui.popup(), c.popupAfter);
    }
  }
}

}  // namespace
