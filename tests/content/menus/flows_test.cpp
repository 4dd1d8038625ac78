// Whole flows through the real boot and menu scenes, pressing their controls.
#include <gtest/gtest.h>

#include "engine/render/quality.h"

#include "adsdk/mobile_ads.h"
#include "engine/audio/audio_levels.h"
#include "engine/services/prefs.h"
#include "game/garage/vehicle_menu_manager.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

TEST(MenuFlows, BootReachesTheMainMenuAfterFiveSecondsOrSixWithAnAppOpenAd) {
  for (bool appOpenAd : {false, true}) {
  MenuWorld m;
  // Has to be set before the scene loads, because the boot scene's builder hands these settings to
  // the ads SDK at that moment.
  m.ads.sdk.fill = appOpenAd ? 1 : 0;
  m.w->loadSceneNow("Boot");
  EXPECT_FALSE(m.ui.isActive("SplashCanvas/BackButton"));
  m.w.seconds(4.9);
  EXPECT_EQ(m.w->activeSceneName(), "Boot");
  const double menusAt = appOpenAd ? 6 : 5;
  // With the ad, 4.9 + 0.9 = 5.8 seconds have passed here and the splash must still be up; the
  // change then has to come within the next 0.3.
  m.w.seconds(menusAt - 5.1);
  EXPECT_EQ(m.w->activeSceneName(), "Boot") << appOpenAd;
  ASSERT_TRUE(m.w.until([&] { return m.w->activeSceneName() == "UIScene"; }, 0.3)) << appOpenAd;
  EXPECT_EQ(adsdk::MobileAds::Of(m.w.engine()).stats().appOpens, appOpenAd ? 1 : 0);
  EXPECT_EQ(m.ui.screen(), MenuNames::MAIN_MENU);
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/MainMenu/Play"));
  // A first run's profile from the designer's defaults, saved at once.
  EXPECT_EQ(m.saved().PlayerGold, m.profile().PlayerGold);
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Gold"), std::to_string(m.profile().PlayerGold));
  }
}

// Main menu, career, level 1, showroom, play; a first win as the result
// screen records it; the next-level control's return opens the grid with
// level 2 open and selected.
TEST(MenuFlows, FirstWinUnlocksLevelTwoAndReturnsToTheGrid) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/Career");
  ASSERT_EQ(m.ui.screen(), MenuNames::ENVIORNMENT_SELECTION);
  // Level 1 is the selected level of a new profile, so its cell shows the Current face and not the
  // plain Button.
  m.press("MenuCanvas/LevelSelection/CareerGrid/Level01/Current");
  m.w.frames(1);
  ASSERT_EQ(m.ui.screen(), MenuNames::VEHICLE_MENU);
  EXPECT_EQ(MConstants::CurrentLevelNumber, 1);
  EXPECT_EQ(MConstants::CurrentGameMode, GAME_MODES::LEVEL);
  m.press("MenuCanvas/VehicleMenu/Play");
  // The popup comes first and the scene follows, hence the wait below.
  EXPECT_EQ(m.ui.popup(), SubMenuNames::LOADING);
  ASSERT_TRUE(m.w.until([&] { return m.w->activeSceneName() == "MegaRamp_City"; }, 1));

  // What the result screen leaves after a first win of level 1, then its next-level control.
  auto& p = m.profile();
  p.StarsList.at(0) = 3;
  p.LastUnlockedLevel = 2;
  p.currentSelectLevel = 2;
  PlayerDataController::Instance->Save();
  // Static flags survive the change of scene. They must be set before the load, since they make
  // the menus open on the grid where a plain start opens the main menu.
  MainMenuManagerFlags::isGoToCampaign = true;
  MainMenuManagerFlags::isGoToGrage = true;
  m.w->loadScene("UIScene");
  m.w.frames(1);

  EXPECT_EQ(m.ui.screen(), MenuNames::ENVIORNMENT_SELECTION);
  // The grid lies directly on the main menu, without the mode selection between them, which is why
  // the back key below lands on the main menu.
  EXPECT_EQ(MainMenuManager::Instance->menusStack.size(), 2u);
  EXPECT_EQ(MConstants::CurrentLevelNumber, 2);
  const std::string grid = "MenuCanvas/LevelSelection/CareerGrid/";
  EXPECT_TRUE(m.ui.isActive(grid + "Level01/Button"));
  EXPECT_TRUE(m.ui.isActive(grid + "Level02/Current"));
  EXPECT_TRUE(m.ui.isActive(grid + "Level03/Padlock"));
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(m.ui.picture(grid + "Level01/Stars/Star" + std::to_string(i))->name, "menu-star");
  // Level 1 has three earned stars and level 2 none, so their first stars must not share a
  // picture.
  EXPECT_NE(m.ui.picture(grid + "Level01/Stars/Star1"), m.ui.picture(grid + "Level02/Stars/Star1"));
  m.ui.backKey();
  EXPECT_EQ(m.ui.screen(), MenuNames::MAIN_MENU);
}

namespace {
// Times the menu's chime or "no" was played.
unsigned plays(MenuWorld& m, const char* sound) {
  // The count adds up over the test, so callers compare running totals: a sound that must not play
  // again is checked by an unchanged number.
  return m.ui.object(std::string("MenuSounds/") + sound)->GetComponent<kv::AudioSource>()->playCount();
}
}  // namespace

TEST(MenuFlows, BuyingAnEnvironment) {
  MenuWorld m;
  // The boot scene alone brings up the profile, which lets the test read the price and set the
  // gold before the menus are built.
  m.boot();
  const int price = m.profile().envioronmentList.at(1).UnlockPrice;
  ASSERT_TRUE(m.profile().envioronmentList.at(1).isLocked);
  // One short of the price, so the notice must ask for price - (price - 1) = 1.
  m.profile().PlayerGold = price - 1;
  m.enterMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/Career");
  m.press("MenuCanvas/LevelSelection/Env2");
  EXPECT_EQ(m.ui.popup(), SubMenuNames::OUT_OF_CASH);
  EXPECT_EQ(m.ui.text("PopupCanvas/OutOfCash/Frame/Card/Needed"), "1");
  EXPECT_EQ(plays(m, "Locked"), 1u) << "a \"no\" as the notice shows";
  m.press("PopupCanvas/OutOfCash/Frame/Card/Close");

  // Exactly the price has to be enough, and it leaves the player with 0.
  m.profile().PlayerGold = price;
  m.press("MenuCanvas/LevelSelection/Env2");
  ASSERT_EQ(m.ui.popup(), SubMenuNames::ENV_UNLOCK_POPUP);
  EXPECT_EQ(m.ui.text("PopupCanvas/EnvUnlock/Frame/Card/Price"), std::to_string(price));
  EXPECT_EQ(plays(m, "Purchase"), 0u);
  // Pressed through the driver and not through m.press(), which would run a frame: the loading
  // popup has to be seen before the level scene replaces it one frame later.
  m.ui.press("PopupCanvas/EnvUnlock/Frame/Card/Confirm");
  EXPECT_EQ(plays(m, "Purchase"), 1u);
  EXPECT_EQ(m.ui.popup(), SubMenuNames::LOADING);
  EXPECT_EQ(m.profile().PlayerGold, 0);
  // The list counts from 0 and CurrentEnvironment from 1, so at(1) and 2 are the same environment.
  EXPECT_FALSE(m.saved().envioronmentList.at(1).isLocked);
  EXPECT_EQ(m.saved().CurrentEnvironment, 2);
  m.w.frames(1);
  EXPECT_EQ(m.w->activeSceneName(), "MegaRamp_City");
}

TEST(MenuFlows, BuyingAVehicleAndUpgradingItToTheTop) {
  MenuWorld m;
  m.boot();
  // A reference into the live profile: the lock, speed and price read further down are the values
  // after each purchase, not a copy from the start.
  auto& car = m.profile().CarsList.at(1);
  ASSERT_TRUE(car.isLocked);
  m.profile().PlayerGold = car.UnlockPrice;
  // Pays for five upgrades and leaves 10, which holds only while the upgrade price stays the same
  // from one step to the next.
  m.profile().PlayerCash = 5 * car.UpgradePrice + 10;
  m.enterMenus();
  const std::string v = "MenuCanvas/VehicleMenu/";
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  ASSERT_EQ(m.ui.screen(), MenuNames::VEHICLE_MENU);
  EXPECT_TRUE(m.ui.isActive(v + "Upgrade"));
  // The first vehicle is the player's and offers an upgrade; the next one is the locked vehicle
  // set up above.
  m.press(v + "Next");
  EXPECT_TRUE(m.ui.isActive(v + "Padlock"));
  EXPECT_EQ(m.ui.text(v + "Buy/Price"), std::to_string(car.UnlockPrice));

  // A locked vehicle cannot be played: a "no", and play offers the purchase.
  m.press(v + "Play");
  EXPECT_EQ(m.ui.popup(), SubMenuNames::CAR_UNLOCK_POPUP);
  EXPECT_EQ(plays(m, "Locked"), 1u);
  EXPECT_EQ(m.ui.text("PopupCanvas/CarUnlock/Frame/Card/Price"), std::to_string(car.UnlockPrice));
  m.press("PopupCanvas/CarUnlock/Frame/Card/Confirm");
  // Unlike an environment, a bought vehicle does not start a level: the popup closes and the
  // showroom stays.
  EXPECT_EQ(m.ui.popup(), std::nullopt);
  EXPECT_EQ(plays(m, "Purchase"), 1u);
  EXPECT_FALSE(m.saved().CarsList.at(1).isLocked);
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Gold"), "0");
  EXPECT_FALSE(m.ui.isActive(v + "Padlock"));

  const float speedBefore = car.Speed;
  // Five steps reach the top. The control must still be offered before each of them and be gone
  // after the last, so a change in the number of steps fails here.
  for (int i = 1; i <= 5; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(m.ui.isActive(v + "Upgrade"));
    m.press(v + "Upgrade");
    ASSERT_EQ(m.ui.popup(), SubMenuNames::CAR_UPGRADE_POPUP);
    EXPECT_EQ(m.ui.text("PopupCanvas/CarUpgrade/Frame/Card/Price"), std::to_string(car.UpgradePrice));
    m.press("PopupCanvas/CarUpgrade/Frame/Card/Confirm");
    EXPECT_EQ(m.ui.popup(), std::nullopt);
  }
  EXPECT_FALSE(m.ui.isActive(v + "Upgrade"));
  EXPECT_TRUE(m.ui.isActive(v + "FullyUpgraded"));
  // One chime for the vehicle and five for the upgrades.
  EXPECT_EQ(plays(m, "Purchase"), 6u) << "each upgrade chimed";
  EXPECT_EQ(m.profile().PlayerCash, 10);
  EXPECT_TRUE(m.saved().CarsList.at(1).isFullyUpgraded);
  EXPECT_GT(car.Speed, speedBefore * 1.6f);
  // The bar is full at 220: a speed of 110 would fill half of it, and anything above 220 still
  // fills it just once.
  EXPECT_FLOAT_EQ(m.ui.fill(v + "Figures/Speed/Bar/Now"), std::min(1.0f, car.Speed / 220.0f));
  m.press(v + "Play");
  EXPECT_EQ(plays(m, "Locked"), 1u) << "no \"no\" for a vehicle of the player's";
}

TEST(MenuFlows, SoundLevelsChangeAtOnceAndAreKeptTheSwitchStaysTheMute) {
  const std::string rows = "PopupCanvas/Settings/Frame/Card/SoundLevels/";
  MenuWorld m;
  m.bootIntoMenus();
  EXPECT_EQ(m.w->audio().musicVolume, 1.0f) << "full until the player says otherwise";
  EXPECT_TRUE(m.ui.object("Music")->GetComponent<kv::AudioSource>()->isPlaying()) << "the menu music plays";
  m.press("MenuCanvas/MainMenu/Settings");
  // Each press moves a level by a tenth: three take the music from 1.0 to 0.7. The sums are
  // inexact in floating point, hence the tolerance in the checks.
  for (int i = 0; i < 3; ++i) m.press(rows + "Music/Softer");
  m.press(rows + "Effects/Softer");
  for (int i = 0; i < 12; ++i) m.press(rows + "Master/Louder");  // already full: stays full
  EXPECT_NEAR(m.w->audio().musicVolume, 0.7f, 1e-5f);
  EXPECT_NEAR(m.w->audio().effectsVolume, 0.9f, 1e-5f);
  // Compared exactly, because the cap at the top gives 1.0 itself and not a sum of tenths.
  EXPECT_EQ(m.w->audio().userVolume, 1.0f);
  EXPECT_NEAR(m.ui.object(rows + "Music/Level")->GetComponent<kv::Slider>()->value, 0.7f, 1e-5f);
  m.press("PopupCanvas/Settings/Frame/Card/Sound");  // the switch: mutes, leaves the levels
  // The switch works on masterVolume while the Master row works on userVolume. Keeping them apart
  // is what lets the mute leave the chosen levels alone.
  EXPECT_EQ(m.w->audio().masterVolume, 0.0f);
  EXPECT_NEAR(m.w->audio().musicVolume, 0.7f, 1e-5f);

  // Kept: the next run reads them back from the preference file.
  kv::PreferenceStore prefs(m.w.dataDir().file(kv::PreferenceStore::kFileName), m.w.log());
  // Starts from defaults and is filled from the file alone, so the levels cannot come from the
  // running engine.
  kv::AudioSettings restored;
  kv::loadAudioLevels(prefs, restored);
  EXPECT_NEAR(restored.musicVolume, 0.7f, 1e-5f);
  EXPECT_NEAR(restored.effectsVolume, 0.9f, 1e-5f);
  EXPECT_EQ(restored.userVolume, 1.0f);
}

TEST(MenuFlows, GraphicsRowKeepsThePlayersQualityAndLightsIt) {
  const std::string row = "PopupCanvas/Settings/Frame/Card/Graphics/";
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Settings");
  // The chosen control is told by its colour, a green part above 0.6; a new palette for the row
  // has to keep lit and unlit on either side of that.
  auto lit = [&](const char* name) {
    return m.ui.object(row + name)->GetComponent<kv::Image>()->color.g > 0.6f;
  };
  EXPECT_TRUE(lit("Auto")) << "no choice yet: the renderer's default";
  EXPECT_FALSE(lit("Low") || lit("Medium") || lit("High"));
  m.press(row + "Low");
  EXPECT_TRUE(lit("Low"));
  EXPECT_FALSE(lit("Auto"));
  m.press(row + "High");
  EXPECT_TRUE(lit("High"));
  EXPECT_FALSE(lit("Low"));
  const std::string prefsFile = m.w.dataDir().file(kv::PreferenceStore::kFileName);
  // High is stored as 2. The fallback of -1 makes a missing key fail the check. The store is
  // opened anew, so the value is read from the file.
  EXPECT_EQ(kv::PreferenceStore(prefsFile, m.w.log()).GetInt(kv::kGraphicsQualityPref, -1), 2) << "kept for the next run";
  m.press(row + "Auto");
  EXPECT_TRUE(lit("Auto"));
  EXPECT_FALSE(lit("High"));
  // Auto is not stored as a value: choosing it removes the key, which is the same state as a
  // player who never chose.
  EXPECT_FALSE(kv::PreferenceStore(prefsFile, m.w.log()).HasKey(kv::kGraphicsQualityPref)) << "back to the renderer's choice";
}

TEST(MenuFlows, ShowroomDrivesTheOldVehicleOutAndTheNewOneIn) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  m.w.seconds(1);
  // Both vehicles stay in the scene and are only switched on and off, so these pointers serve for
  // the whole test.
  auto* car1 = m.ui.object("Garage/Car1");
  auto* car2 = m.ui.object("Garage/Car2");
  EXPECT_TRUE(car1->activeSelf());
  m.press("MenuCanvas/VehicleMenu/Next");
  // By now the old vehicle is off and the new one on, but its position is checked only after
  // another second, once it has had time to arrive.
  m.w.seconds(1.45);
  EXPECT_FALSE(car1->activeSelf());
  EXPECT_TRUE(car2->activeSelf());
  m.w.seconds(1);
  EXPECT_LT(kv::distance(car2->transform().position(), VehicleMenuManager::kDisplaySpot), 1e-3f)
      << "the new vehicle has driven in to the display spot";
  // Leaving the showroom parks the selection; coming back shows it again.
  m.ui.backKey();
  EXPECT_FALSE(car2->activeSelf());
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  // The second vehicle returns, not the first: the selection outlives the visit to the showroom.
  EXPECT_TRUE(car2->activeSelf());
}

// The out-of-cash popup follows the purchase that fell short: an upgrade in
// cash, a vehicle or an environment in gold, whichever came before.
TEST(MenuFlows, OutOfCashNamesTheCurrencyAndTheShortfallOfThePurchaseThatFailed) {
  MenuWorld m;
  m.boot();
  auto& p = m.profile();
  const PlayerCar& first = p.CarsList.at(0);
  const PlayerCar& second = p.CarsList.at(1);
  ASSERT_FALSE(first.isLocked);
  ASSERT_TRUE(second.isLocked);
  // Both shortfalls are fixed in advance, 300 in cash and 700 in gold. The environment's follows
  // from the gold left: at prices of 3000 for the vehicle and 5000 for the environment, the player
  // holds 2300 and lacks 2700.
  p.PlayerCash = first.UpgradePrice - 300;
  p.PlayerGold = second.UnlockPrice - 700;
  const int envShort = p.envioronmentList.at(1).UnlockPrice - p.PlayerGold;
  m.enterMenus();
  const std::string v = "MenuCanvas/VehicleMenu/", pop = "PopupCanvas/OutOfCash/Frame/Card/";
  // Checks one failed purchase and closes its popup, so that the next one can be tried. A failed
  // ASSERT leaves only this lambda, not the test, and the trace names the purchase.
  auto expectPopup = [&](const char* what, const std::string& title, int needed, int held, const char* currency) {
    SCOPED_TRACE(what);
    ASSERT_EQ(m.ui.popup(), SubMenuNames::OUT_OF_CASH);
    EXPECT_EQ(m.ui.text(pop + "Title"), title);
    EXPECT_EQ(m.ui.text(pop + "Needed"), std::to_string(needed));
    EXPECT_EQ(m.ui.text(pop + "Held"), std::to_string(held));
    EXPECT_EQ(m.ui.picture(pop + "Needed/Currency")->name, currency);
    EXPECT_EQ(m.ui.picture(pop + "Held/Currency")->name, currency);
    m.press(pop + "Close");
  };
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  m.press(v + "Upgrade");
  expectPopup("upgrade", "NOT ENOUGH CASH", 300, p.PlayerCash, "menu-cash");
  m.press(v + "Next");
  m.w.seconds(2);
  m.press(v + "Play");  // the locked vehicle offers its purchase
  expectPopup("vehicle", "NOT ENOUGH GOLD", 700, p.PlayerGold, "menu-coin");
  m.press(v + "Previous");
  m.w.seconds(2);
  // The same upgrade once more, now after a failure in gold: the popup must turn back to cash and
  // not keep the vehicle's currency.
  m.press(v + "Upgrade");
  expectPopup("upgrade again", "NOT ENOUGH CASH", 300, p.PlayerCash, "menu-cash");
  m.ui.backKey();
  m.press("MenuCanvas/ModeSelection/Career");
  m.press("MenuCanvas/LevelSelection/Env2");
  // The last failed upgrade was in cash, so this also checks the change from cash to gold without
  // a vehicle purchase between.
  expectPopup("environment", "NOT ENOUGH GOLD", envShort, p.PlayerGold, "menu-coin");
}
