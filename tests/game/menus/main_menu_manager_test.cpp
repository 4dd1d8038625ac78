// The hub: navigation and its history, the back key, entering the scene with
// the flags of the result screen, the balance checks and the main menu's links.
#include "game/menus/main_menu_manager.h"

#include <gtest/gtest.h>

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "tests/game/menus/menu_test_support.h"
#include "vehicle/vehicle_controller.h"

using menutest::HubWorld;
using menutest::SentEvent;

namespace {

// Drives the hub through its screens and popups and checks the history, the back key, the balance
// checks and what the main menu sends out. Tests set the profile and the static flags on a
// HubWorld first and call enter() afterwards, because entering is what reads them. After that they
// call the hub's operations or press the back key and look at the current screen, the stack of
// visited screens and the recorded services. The flags, the game mode and the steering switches
// are static, shared beyond any single hub object.
std::vector<MenuNames> history(const MainMenuManager& hub) { return hub.menusStack; }

// Counts the visible screens by adding up booleans; navigation should leave exactly one.
int activeScreens(HubWorld& h) {
  int n = 0;
  for (auto* s : h.screens) n += s->activeSelf();
  return n;
}

}  // namespace

// The profile is changed before enter(), so the texts and the volume show that entry itself
// applies it. Sound off means a master volume of 0.
TEST(MainMenuManager, EnteringShowsTheMainMenuWithBalancesSoundAndBanner) {
  HubWorld h({.withAds = true});
  h.profile().PlayerGold = 1234;
  h.profile().PlayerCash = 567;
  h.profile().Rank = 3;
  h.profile().isSoundOn = false;
  h.enter();
  EXPECT_EQ(h.gold->text, "1234");
  EXPECT_EQ(h.cash->text, "567");
  EXPECT_EQ(h.rank->text, "3");
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MAIN_MENU);
  EXPECT_EQ(history(*h.hub), std::vector<MenuNames>{MenuNames::MAIN_MENU});
  EXPECT_TRUE(h.screen(MenuNames::MAIN_MENU).activeSelf());
  EXPECT_EQ(activeScreens(h), 1);
  EXPECT_EQ(h.w->audio().masterVolume, 0.0f);
  EXPECT_EQ(h.ads->calls["RequestBanner"], 1);
}

// The flags the result screen leaves for the next menu scene.
TEST(MainMenuManager, FlagsFromTheResultScreenPickTheLevelSelectionAndMode) {
  struct Case {
    bool grage, campaign, mega;
    GAME_MODES before, after;
    MenuNames screen;
  };
  // With isGoToGrage set, campaign wins over mega when both are set, and with neither the mode
  // stays as it was. Without isGoToGrage the other two change nothing, as the last row shows.
  const Case cases[] = {
      {true, false, true, GAME_MODES::LEVEL, GAME_MODES::MEGA, MenuNames::ENVIORNMENT_SELECTION},
      {true, true, false, GAME_MODES::MEGA, GAME_MODES::LEVEL, MenuNames::ENVIORNMENT_SELECTION},
      {true, true, true, GAME_MODES::FREE, GAME_MODES::LEVEL, MenuNames::ENVIORNMENT_SELECTION},
      {true, false, false, GAME_MODES::MEGA, GAME_MODES::MEGA, MenuNames::ENVIORNMENT_SELECTION},
      {false, true, true, GAME_MODES::FREE, GAME_MODES::FREE, MenuNames::MAIN_MENU},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grage " << c.grage << " campaign " << c.campaign << " mega " << c.mega);
    HubWorld h;
    MConstants::CurrentGameMode = c.before;
    // Set before enter(), which consumes them; setting them later would have no effect on this
    // entry.
    MainMenuManager::isGoToGrage = c.grage;
    MainMenuManager::isGoToCampaign = c.campaign;
    MainMenuManager::isGoToMega = c.mega;
    h.enter();
    EXPECT_EQ(MConstants::CurrentGameMode, c.after);
    EXPECT_EQ(h.hub->currentMenuName, c.screen);
    EXPECT_EQ(activeScreens(h), 1);
    EXPECT_FALSE(MainMenuManager::isGoToGrage);
    if (c.grage) {
      // The main menu lies below the level selection in the history although it was never the
      // final screen, which gives the back key somewhere to go.
      EXPECT_EQ(history(*h.hub), (std::vector<MenuNames>{MenuNames::MAIN_MENU, MenuNames::ENVIORNMENT_SELECTION}));
      EXPECT_FALSE(MainMenuManager::isGoToCampaign);
      EXPECT_FALSE(MainMenuManager::isGoToMega);
      // Back from the level selection returns to the main menu, not the mode screen.
      h.backKey();
      EXPECT_EQ(h.hub->currentMenuName, MenuNames::MAIN_MENU);
    } else {
      // Unused mode flags wait for a later entry.
      EXPECT_TRUE(MainMenuManager::isGoToCampaign);
      EXPECT_TRUE(MainMenuManager::isGoToMega);
    }
  }
}

// Entry clears the flag as it opens the popup, so a later entry would not open it again.
TEST(MainMenuManager, RankUpFlagOpensTheRankUpPopupOnce) {
  HubWorld h;
  MainMenuManager::isRankUp = true;
  h.enter();
  EXPECT_TRUE(h.hub->isSubMenuVisible);
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::LEVEL_UP);
  EXPECT_TRUE(h.popup(SubMenuNames::LEVEL_UP).activeSelf());
  EXPECT_FALSE(MainMenuManager::isRankUp);
}

// With a popup open, the first back press only closes it: the mode screen stays and the history
// keeps its two entries. Navigation starts with the press after that.
TEST(MainMenuManager, BackKeyClosesThePopupBeforeNavigating) {
  HubWorld h;
  h.enter();
  h.hub->StartMenuDrive();
  h.hub->openSettings();
  h.backKey();
  EXPECT_FALSE(h.hub->isSubMenuVisible);
  EXPECT_FALSE(h.popup(SubMenuNames::SETTING_MENU).activeSelf());
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MODE_SELCT_MENU);
  EXPECT_EQ(history(*h.hub).size(), 2u);
  // A popup hidden by other means still takes the next back press.
  h.hub->openSettings();
  // Hides the object behind the hub's back, leaving isSubMenuVisible set. The next press is spent
  // on clearing that, and only the one after it navigates.
  h.popup(SubMenuNames::SETTING_MENU).SetActive(false);
  h.backKey();
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MODE_SELCT_MENU);
  h.backKey();
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MAIN_MENU);
}

TEST(MainMenuManager, BackKeyWalksTheHistoryThenOffersToExit) {
  HubWorld h;
  h.enter();
  h.hub->showMenu(MenuNames::MODE_SELCT_MENU);
  h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
  h.hub->showMenu(MenuNames::VEHICLE_MENU);
  // Adds the main menu on top and does not empty the history, so the stack is main, mode, level
  // selection, vehicle, main: five entries.
  h.hub->BackToStartMenu();
  ASSERT_EQ(history(*h.hub).size(), 5u);
  // Each press removes the top entry and shows the one below it, so the first press already leads
  // from the main menu back to the vehicle screen.
  const struct {
    MenuNames shown;
    std::size_t left;
  } steps[] = {
      {MenuNames::VEHICLE_MENU, 4},
      {MenuNames::ENVIORNMENT_SELECTION, 3},
      {MenuNames::MODE_SELCT_MENU, 2},
      {MenuNames::MAIN_MENU, 1},
  };
  for (auto& s : steps) {
    h.backKey();
    EXPECT_EQ(h.hub->currentMenuName, s.shown);
    EXPECT_EQ(history(*h.hub).size(), s.left);
    EXPECT_TRUE(h.screen(s.shown).activeSelf());
    EXPECT_EQ(activeScreens(h), 1);
  }
  // Only the main menu is left in the history now, so the press offers to exit and removes
  // nothing. A further press closes that offer; quitting takes an explicit ApplicationQuit.
  h.backKey();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::EXIT);
  EXPECT_TRUE(h.popup(SubMenuNames::EXIT).activeSelf());
  h.backKey();
  EXPECT_FALSE(h.popup(SubMenuNames::EXIT).activeSelf());
  EXPECT_FALSE(h.w->services().platform->quitRequested());
  h.hub->ApplicationQuit();
  EXPECT_TRUE(h.w->services().platform->quitRequested());
}

// Opening a second popup hides the first, which would otherwise stay visible behind it.
TEST(MainMenuManager, OnePopupAtATime) {
  HubWorld h;
  h.enter();
  h.hub->showSubMenu(SubMenuNames::SETTING_MENU);
  h.hub->showSubMenu(SubMenuNames::OUT_OF_CASH);
  int open = 0;
  for (auto* p : h.popups) open += p->activeSelf();
  EXPECT_EQ(open, 1);
  EXPECT_TRUE(h.popup(SubMenuNames::OUT_OF_CASH).activeSelf());
  h.hub->CloseSubMenu();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::OUT_OF_CASH);  // kept after closing
  EXPECT_FALSE(h.hub->isSubMenuVisible);
}

// Buying needs gold >= the price, upgrading cash >= the upgrade price.
TEST(MainMenuManager, BalanceChecksAtThePriceAndOneBelow) {
  struct Case {
    const char* what;
    bool upgrade;
    int balanceOffset;  // balance - price
    SubMenuNames popup;
    bool isCarBuyAfter;
  };
  // The offsets sit on both sides of the limit: with a price of 700, cash of 700 opens the upgrade
  // popup and 699 the out-of-cash one. Only a failed purchase sets isCarBuy.
  const Case cases[] = {
      {"buy at price", false, 0, SubMenuNames::CAR_UNLOCK_POPUP, false},
      {"buy one below", false, -1, SubMenuNames::OUT_OF_CASH, true},
      {"upgrade at price", true, 0, SubMenuNames::CAR_UPGRADE_POPUP, false},
      {"upgrade one below", true, -1, SubMenuNames::OUT_OF_CASH, false},  // isCarBuy untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HubWorld h;
    // Vehicle 2 is entry 1 of the list, the same one the next line selects.
    auto& car = h.profile().CarsList.at(1);
    h.profile().CurrentSelectedVehicle = 2;
    // A purchase needs a locked vehicle and an upgrade an owned one, so the lock follows the kind
    // of case.
    car.isLocked = !c.upgrade;
    car.UnlockPrice = 1000;
    car.UpgradePrice = 700;
    if (c.upgrade)
      h.profile().PlayerCash = 700 + c.balanceOffset;
    else
      h.profile().PlayerGold = 1000 + c.balanceOffset;
    h.enter();
    if (c.upgrade)
      h.hub->openCarUpGradePopup();
    else
      h.hub->openCarUnlockPopup();
    EXPECT_EQ(h.hub->currentSubMenu, c.popup);
    EXPECT_TRUE(h.popup(c.popup).activeSelf());
    EXPECT_EQ(OutOfCashMenu::isCarBuy, c.isCarBuyAfter);
  }
}

// Playing with a locked vehicle runs the purchase check instead. With no gold against a price of
// 2500 that ends in the out-of-cash popup, marked as a purchase.
TEST(MainMenuManager, PlayWithALockedVehicleOffersThePurchaseInstead) {
  HubWorld h;
  h.profile().CurrentSelectedVehicle = 3;
  h.profile().CarsList.at(2).isLocked = true;
  h.profile().CarsList.at(2).UnlockPrice = 2500;
  h.profile().PlayerGold = 0;
  h.enter();
  h.hub->openGameModesMenu();
  EXPECT_TRUE(OutOfCashMenu::isCarBuy);
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::OUT_OF_CASH);
  // Gives a scene load time to show up if one had been started by mistake.
  h.w.frames(10);
  EXPECT_EQ(h.w->activeSceneName(), "Hub");
}

// The loading popup must be up as soon as the call returns, while the level scene may take up to a
// second to become active.
TEST(MainMenuManager, PlayWithAnOpenVehicleShowsLoadingAndLoadsTheLevelScene) {
  HubWorld h;
  h.enter();
  h.hub->openGameModesMenu();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::LOADING);
  EXPECT_TRUE(h.popup(SubMenuNames::LOADING).activeSelf());
  EXPECT_TRUE(h.w.until([&] { return h.w->activeSceneName() == "MegaRamp_City"; }, 1.0));
}

TEST(MainMenuManager, MainMenuButtonsOpenTheirLinksAndSendTheirEvents) {
  struct Case {
    void (MainMenuManager::*op)();
    SentEvent event;
    const char* link;  // nullptr: none opened
  };
  // The last column is a label and not the link itself, because two of the links are fields of a
  // hub that does not exist until the loop builds one.
  const Case cases[] = {
      {&MainMenuManager::StartMenuDrive, {"MainMenuPlay", {}}, nullptr},
      {&MainMenuManager::RateUs, {"Rate Us", {}}, "rate"},
      {&MainMenuManager::MoreGames, {"More Games", {}}, "more"},
      {&MainMenuManager::FB, {"FB", {}}, "fb"},
      {&MainMenuManager::ShowLeaderBoard, {"Leaderboard", {}}, nullptr},
      {&MainMenuManager::AdGold, {"FreeGold", {{"position", "MainMenu"}}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.name);
    // A fresh world per row keeps the recorded events and links apart, so exactly one event can be
    // demanded.
    HubWorld h;
    h.enter();
    // Set after entering, so the buttons must read the links at the moment they are pressed.
    h.hub->moreGamesLink = "https://store.example/dev?id=maker";
    h.hub->socialPageLink = "https://social.example/maker";
    (h.hub->*c.op)();
    ASSERT_EQ(h.analytics->events.size(), 1u);
    EXPECT_EQ(h.analytics->events[0], c.event);
    const auto& opened = h.w->services().platform->openedLinks();
    if (!c.link) {
      EXPECT_TRUE(opened.empty());
      // Rows without a link end here, once it is known that nothing was opened.
      continue;
    }
    ASSERT_EQ(opened.size(), 1u);
    const std::string expected = std::string(c.link) == "rate"   ? MConstants::RATE_US
                                 : std::string(c.link) == "more" ? h.hub->moreGamesLink
                                                                 : h.hub->socialPageLink;
    EXPECT_EQ(opened[0], expected);
  }
  // The navigating ones land where they should.
  HubWorld h;
  h.enter();
  h.hub->AdGold();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::FREE_GOLD_POPUP);
  h.hub->StartMenuDrive();
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MODE_SELCT_MENU);
}

// The share goes through recorded Java calls, so the test can check their full order: create the
// intent, set action and type, add two extras, then start the activity.
TEST(MainMenuManager, ShareStartsAPlainTextSendIntentAndCopiesTheText) {
  HubWorld h;
  h.enter();
  h.hub->WhatsApp();
  const std::string body = "Free Download Korvath from Google Play." + MConstants::RATE_US;
  EXPECT_EQ(h.hub->body, body);
  const auto& calls = h.w->services().platform->javaCalls();
  std::vector<std::string> methods;
  // Class and method are joined into one name each, which lets a single comparison cover order,
  // number and targets of the calls.
  for (auto& c : calls) methods.push_back(c.cls + "." + c.method);
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "android.content.Intent.<class>",
                         "android.content.Intent.<init>",
                         "android.content.Intent.setAction",
                         "android.content.Intent.setType",
                         "android.content.Intent.putExtra",
                         "android.content.Intent.putExtra",
                         "kv.platform.GamePlayer.<class>",
                         "android.app.Activity.startActivity",
                     }));
  EXPECT_EQ(calls[2].args, std::vector<std::string>{"android.intent.action.SEND"});
  EXPECT_EQ(calls[3].args, std::vector<std::string>{"text/plain"});
  // Both extras use the same method, so they are told apart by position: call 4 carries the
  // subject and call 5 the text.
  EXPECT_EQ(calls[4].args, (std::vector<std::string>{"android.intent.extra.SUBJECT", "Pandrel Games Studio"}));
  EXPECT_EQ(calls[5].args, (std::vector<std::string>{"android.intent.extra.TEXT", body}));
  const auto& shares = h.w->services().platform->shares();
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].subject, "Pandrel Games Studio");
  EXPECT_EQ(shares[0].text, body);
  EXPECT_EQ(h.analytics->names(), std::vector<std::string>{"Share"});
}

// The toggle changes only the master volume. Both the live and the saved profile keep isSoundOn
// true, so the choice is gone at the next start.
TEST(MainMenuManager, SoundToggleLastsForThisRunOnly) {
  HubWorld h;
  h.enter();
  h.hub->ToggleSound(false);
  EXPECT_EQ(h.w->audio().masterVolume, 0.0f);
  EXPECT_TRUE(h.profile().isSoundOn);
  EXPECT_TRUE(h.saved().isSoundOn);
  h.hub->ToggleSound(true);
  EXPECT_EQ(h.w->audio().masterVolume, 1.0f);
}

// The icon is attached while the scene is being built, and entry alone must hide it because the
// stored promotion mark is set.
TEST(MainMenuManager, PromoIconHiddenOnceThePromotionWasFollowed) {
  HubWorld h;
  h.profile().isPromoClicked = true;
  h.enter([](HubWorld& hw, kv::Engine& e) { hw.hub->promoIcon = &e.createObject("Promo"); });
  EXPECT_FALSE(h.hub->promoIcon->activeSelf());
}

// Both services are left out, so every event the hub would send has no receiver. The share and the
// navigation must still work, with no exception in the log.
TEST(MainMenuManager, WorksWithoutAnalyticsOrAds) {
  HubWorld h({.withAds = false, .withAnalytics = false});
  h.enter();
  h.hub->StartMenuDrive();
  h.hub->WhatsApp();
  EXPECT_EQ(h.hub->currentMenuName, MenuNames::MODE_SELCT_MENU);
  EXPECT_FALSE(h.w.logs().contains("Exception"));
}

// The controls choice onto the car-physics package's two steering switches.
TEST(MainMenuManager, ControlsChoiceSetsTheSteeringSwitches) {
  using vehicle::VehicleController;
  struct Case {
    int index;
    bool tilt, wheel;
  };
  HubWorld h;
  h.profile().SelectedControl = 1;
  h.enter();
  EXPECT_TRUE(VehicleController::useAccelerometerForSteering) << "entering applies the stored choice";
  EXPECT_FALSE(VehicleController::useSteeringWheelForSteering);
  // Index 1 means tilt and 0 means neither; 2, 3 and even -1 all give the wheel. Running 0 after a
  // wheel case shows that it clears the switch, since both are static and keep their last value.
  for (const Case& c : {Case{2, false, true}, Case{3, false, true}, Case{-1, false, true}, Case{0, false, false},
                        Case{1, true, false}}) {
    SCOPED_TRACE(c.index);
    h.hub->ChangeController(c.index);
    EXPECT_EQ(VehicleController::useAccelerometerForSteering, c.tilt);
    EXPECT_EQ(VehicleController::useSteeringWheelForSteering, c.wheel);
  }
  EXPECT_EQ(h.profile().SelectedControl, 1) << "the hub's choice is not stored";
  EXPECT_TRUE(h.analytics->events.empty());
}
