// Mode, environment and level selection: the lock rules, the choices they
// record, the environment purchase and the level unlock by a rewarded ad.
#include <gtest/gtest.h>

#include "game/menus/enviornment_selection_menu.h"
#include "game/menus/level_selection_menu_manager.h"
#include "game/menus/mode_selection_menu.h"
#include "tests/game/menus/menu_test_support.h"

using menutest::HubWorld;
using menutest::SentEvent;

namespace {

struct ModeScreen {
  ModeSelectionMenu* menu = nullptr;
  kv::GameObject* overlay = nullptr;
  kv::GameObject* info = nullptr;
};

// Adds the mode menu to its screen with the two objects it switches. The overlay is left active
// and the info panel hidden, so a lifted overlay and an opened panel are both the menu's own
// doing.
ModeScreen addModeScreen(HubWorld& h, kv::Engine& e) {
  ModeScreen m;
  auto& screen = h.screen(MenuNames::MODE_SELCT_MENU);
  m.menu = &screen.AddComponent<ModeSelectionMenu>();
  m.overlay = &e.createObject("LockOverlay", &screen);
  m.info = &e.createObject("Info", &screen);
  m.info->SetActive(false);
  m.menu->lockOverlay = m.overlay;
  m.menu->endlessModeInfo = m.info;
  return m;
}

// A level grid of `count` buttons on the level-selection screen.
struct Grid {
  // Level n is at buttons[n - 1]. The two textures are blank and are told apart by pointer only.
  LevelSelectionMenuManager* grid = nullptr;
  std::vector<LevelUIController*> buttons;
  std::shared_ptr<kv::Texture> earned = std::make_shared<kv::Texture>(), empty = std::make_shared<kv::Texture>();
};

// Builds the cells with IDs from 1 to count, each with the four objects that lookOf reads, a
// number label and three stars. It runs inside the setup callback, where h.hub is already set.
Grid addGrid(HubWorld& h, kv::Engine& e, int count) {
  Grid g;
  auto& screen = h.screen(MenuNames::ENVIORNMENT_SELECTION);
  g.grid = &screen.AddComponent<LevelSelectionMenuManager>();
  g.grid->menuManger = h.hub;
  for (int id = 1; id <= count; ++id) {
    auto& cell = e.createObject("Level" + std::to_string(id), &screen);
    auto& ui = cell.AddComponent<LevelUIController>();
    ui.levelID = id;
    ui.freeLockedImage = &e.createObject("AdBadge", &cell);
    ui.lockImage = &e.createObject("Padlock", &cell);
    ui.levelButton = &e.createObject("Button", &cell).AddComponent<kv::Button>();
    ui.levelButtonCurrent = &e.createObject("Current", &cell).AddComponent<kv::Button>();
    ui.levelNoText = &e.createObject("Number", &cell).AddComponent<kv::Text>();
    for (int s = 0; s < 3; ++s) ui.starsList.push_back(&e.createObject("Star", &cell).AddComponent<kv::Image>());
    // Order matters: the earned picture comes first, the empty one second.
    ui.starsSpriteList = {g.earned, g.empty};
    g.grid->levelsList.push_back(&ui);
    g.buttons.push_back(&ui);
  }
  return g;
}

// The four ways a level button can appear. Current is an open level that is also the selected one,
// and AdBadge marks the next locked level when a rewarded ad is loaded.
enum class Look { Open, Current, AdBadge, Padlock };

// Turns the active flags of a button's four objects into one Look. The flags are added up as 0 or
// 1 and must make exactly 1; two looks at once would be reported here even if the returned one
// happened to match. The check is not fatal, so a Look is returned in any case.
Look lookOf(const LevelUIController& b) {
  const bool open = b.levelButton->gameObject().activeSelf(), current = b.levelButtonCurrent->gameObject().activeSelf();
  const bool ad = b.freeLockedImage->activeSelf(), lock = b.lockImage->activeSelf();
  EXPECT_EQ(open + current + ad + lock, 1) << "level " << b.levelID << " shows more or less than one look";
  return current ? Look::Current : open ? Look::Open : ad ? Look::AdBadge : Look::Padlock;
}

}  // namespace

// The threshold is inclusive: with level 4 unlocked the overlay stays, with 5 or more it is gone.
// The info panel opens and closes the same way in both states.
TEST(ModeSelectionMenu, MegaRampLockOverlayLiftsAtCareerLevelFive) {
  for (auto [last, covered] : {std::pair{4, true}, {5, false}, {9, false}}) {
    SCOPED_TRACE(last);
    HubWorld h;
    h.profile().LastUnlockedLevel = last;
    ModeScreen m;
    h.enter([&](HubWorld& hw, kv::Engine& e) { m = addModeScreen(hw, e); });
    h.hub->StartMenuDrive();
    EXPECT_EQ(m.overlay->activeSelf(), covered);
    m.menu->showEndlessLockInfo();
    EXPECT_TRUE(m.info->activeSelf());
    m.menu->hideEndlessLockInfo();
    EXPECT_FALSE(m.info->activeSelf());
  }
}

TEST(ModeSelectionMenu, MenuInterstitialBehindACoverForHalfASecond) {
  HubWorld h({.withAds = true});
  // The answer has to be in place before the mode screen opens.
  h.ads->menuAdReady = true;
  h.enter([](HubWorld& hw, kv::Engine& e) { addModeScreen(hw, e); });
  h.hub->StartMenuDrive();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::VIEWING_AD);
  EXPECT_TRUE(h.hub->isSubMenuVisible);
  h.w.seconds(0.45);
  EXPECT_EQ(h.ads->calls["showChartBoostInterstial"], 0);
  h.w.seconds(0.1);
  EXPECT_EQ(h.ads->calls["showChartBoostInterstial"], 1);
  EXPECT_FALSE(h.hub->isSubMenuVisible);
  EXPECT_FALSE(h.popup(SubMenuNames::VIEWING_AD).activeSelf());
}

// Ids 1 to 3 each pick a mode and move on to a screen. Id 4 stands for no mode: the game stays in
// LEVEL on the mode screen, yet the event is still sent with the id as given.
TEST(ModeSelectionMenu, SelectModeSetsTheModeAndOpensTheNextScreen) {
  struct Case {
    int id;
    GAME_MODES mode;
    MenuNames screen;
  };
  for (const Case& c : {Case{1, GAME_MODES::FREE, MenuNames::VEHICLE_MENU},
                        Case{2, GAME_MODES::LEVEL, MenuNames::ENVIORNMENT_SELECTION},
                        Case{3, GAME_MODES::MEGA, MenuNames::ENVIORNMENT_SELECTION},
                        Case{4, GAME_MODES::LEVEL, MenuNames::MODE_SELCT_MENU}}) {
    SCOPED_TRACE(c.id);
    HubWorld h;
    ModeScreen m;
    h.enter([&](HubWorld& hw, kv::Engine& e) { m = addModeScreen(hw, e); });
    h.hub->StartMenuDrive();
    // Leaves only the event sent by SelectMode for the exact comparison below.
    h.analytics->events.clear();
    m.menu->SelectMode(c.id);
    EXPECT_EQ(MConstants::CurrentGameMode, c.mode);
    EXPECT_EQ(h.hub->currentMenuName, c.screen);
    EXPECT_EQ(h.analytics->events, (std::vector<SentEvent>{{"SelectMode", {{"GameMode", std::to_string(c.id)}}}}));
  }
}

// Which look each button of a grid takes, by mode, unlock counter and ad.
TEST(LevelUIController, GridLockRules) {
  struct Case {
    const char* what;
    GAME_MODES mode;
    int lastCareer, lastMega, currentSelect;
    bool adReady;
    std::vector<Look> looks;  // buttons 1..10
  };
  using L = Look;
  // With career counter 7 and selection 3, levels 1 to 7 are open with 3 highlighted, level 8 = 7
  // + 1 gets the ad badge if an ad is loaded, and the rest get padlocks. In mega mode the counter
  // is the mega one, so 2 makes level 3 the next locked one, however high the career counter is.
  // In the last case the selection, 5, lies beyond counter 3, so no button is highlighted.
  const Case cases[] = {
      {"career, ad loaded", GAME_MODES::LEVEL, 7, 1, 3, true,
       {L::Open, L::Open, L::Current, L::Open, L::Open, L::Open, L::Open, L::AdBadge, L::Padlock, L::Padlock}},
      {"career, no ad", GAME_MODES::LEVEL, 7, 1, 3, false,
       {L::Open, L::Open, L::Current, L::Open, L::Open, L::Open, L::Open, L::Padlock, L::Padlock, L::Padlock}},
      {"mega follows its own counter, highlight from the career selection", GAME_MODES::MEGA, 9, 2, 2, true,
       {L::Open, L::Current, L::AdBadge, L::Padlock, L::Padlock, L::Padlock, L::Padlock, L::Padlock, L::Padlock,
        L::Padlock}},
      {"mega, career selection beyond the mega counter", GAME_MODES::MEGA, 9, 3, 5, false,
       {L::Open, L::Open, L::Open, L::Padlock, L::Padlock, L::Padlock, L::Padlock, L::Padlock, L::Padlock,
        L::Padlock}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HubWorld h({.withAds = true});
    h.ads->rewardedReady = c.adReady;
    h.profile().LastUnlockedLevel = c.lastCareer;
    h.profile().LastUnlockedRaceModeLevel = c.lastMega;
    h.profile().currentSelectLevel = c.currentSelect;
    // Set after HubWorld is constructed, because its constructor resets the process-wide statics.
    MConstants::CurrentGameMode = c.mode;
    Grid g;
    h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 10); });
    // The buttons take their looks when the screen is shown, so the profile, the mode and the ad
    // answer all have to be set before this.
    h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      SCOPED_TRACE(i + 1);
      EXPECT_EQ(lookOf(*g.buttons[i]), c.looks[i]);
      EXPECT_EQ(g.buttons[i]->levelNoText->text, std::to_string(i + 1));
    }
  }
}

// Stars fill from the left: a record of 2 shows earned, earned, empty. The record of level n is
// entry n - 1 of StarsList.
TEST(LevelUIController, StarsShowTheLevelsRecord) {
  HubWorld h;
  h.profile().StarsList.at(0) = 2;
  h.profile().StarsList.at(1) = 3;
  Grid g;
  h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 3); });
  h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
  // Collects the picture shown by each star of a level as raw pointers, which can be compared as
  // one list.
  auto pictures = [&](int level) {
    std::vector<const kv::Texture*> out;
    for (auto& s : g.buttons[static_cast<std::size_t>(level - 1)]->starsList) out.push_back(s->sprite.get());
    return out;
  };
  const kv::Texture *E = g.earned.get(), *O = g.empty.get();
  EXPECT_EQ(pictures(1), (std::vector<const kv::Texture*>{E, E, O}));
  EXPECT_EQ(pictures(2), (std::vector<const kv::Texture*>{E, E, E}));
  EXPECT_EQ(pictures(3), (std::vector<const kv::Texture*>{O, O, O}));  // locked levels too
}

// Each mode remembers its own selected level, and showing the grid copies the right one into
// CurrentLevelNumber. The selections, 4 and 2, differ from the unlock counters, 5 and 3, so a
// mix-up between them would fail.
TEST(LevelSelectionMenuManager, EnablingTheGridSelectsTheModesLevel) {
  for (auto [mode, expected] : {std::pair{GAME_MODES::LEVEL, 4}, {GAME_MODES::MEGA, 2}}) {
    HubWorld h;
    h.profile().LastUnlockedLevel = 5;
    h.profile().LastUnlockedRaceModeLevel = 3;
    h.profile().currentSelectLevel = 4;
    h.profile().currentSelectRaceModeLevel = 2;
    MConstants::CurrentGameMode = mode;
    h.enter([](HubWorld& hw, kv::Engine& e) { addGrid(hw, e, 5); });
    h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
    EXPECT_EQ(MConstants::CurrentLevelNumber, expected);
  }
}

// A click has three outcomes: an open level is recorded and leads to the vehicle screen, the level
// just after the counter offers the unlock popup, and one further on does nothing.
TEST(LevelSelectionMenuManager, ClickingLevels) {
  struct Case {
    const char* what;
    GAME_MODES mode;
    int clicked;
    bool starts;          // goes on to the showroom
    bool offersUnlock;    // opens LEVEL_UNLOCK_POPUP
    const char* event;
  };
  // The counters are 7 for career and 3 for mega. So 5 and 2 are open, 8 = 7 + 1 and 4 = 3 + 1 are
  // next in line, and 10 is out of reach.
  const Case cases[] = {
      {"open career level", GAME_MODES::LEVEL, 5, true, false, "level_start"},
      {"next locked career level", GAME_MODES::LEVEL, 8, false, true, nullptr},
      {"far locked career level", GAME_MODES::LEVEL, 10, false, false, nullptr},
      {"open mega level", GAME_MODES::MEGA, 2, true, false, "level_start_r"},
      {"next locked mega level", GAME_MODES::MEGA, 4, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HubWorld h;
    h.profile().LastUnlockedLevel = 7;
    h.profile().LastUnlockedRaceModeLevel = 3;
    h.profile().currentSelectLevel = 1;
    h.profile().currentSelectRaceModeLevel = 1;
    // Starts on environment 2 so that the 1 expected after a successful click is a visible change.
    h.profile().CurrentEnvironment = 2;
    MConstants::CurrentGameMode = c.mode;
    Grid g;
    h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 10); });
    h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
    // Read after the grid is shown, since showing it sets the number by itself. A refused click
    // must leave this value alone.
    const int levelBefore = MConstants::CurrentLevelNumber;
    h.analytics->events.clear();
    g.buttons[static_cast<std::size_t>(c.clicked - 1)]->OnClick();
    h.w.frames(2);
    if (c.starts) {
      EXPECT_EQ(MConstants::CurrentLevelNumber, c.clicked);
      // The click is recorded in the selection of the current mode, so the check has to look at
      // the matching field.
      const int selected =
          c.mode == GAME_MODES::MEGA ? h.profile().currentSelectRaceModeLevel : h.profile().currentSelectLevel;
      EXPECT_EQ(selected, c.clicked);
      EXPECT_EQ(h.profile().CurrentEnvironment, 1);
      EXPECT_EQ(h.hub->currentMenuName, MenuNames::VEHICLE_MENU);
      EXPECT_EQ(h.analytics->events,
                (std::vector<SentEvent>{{c.event, {{"level_index", std::to_string(c.clicked)}}}}));
      EXPECT_EQ(h.saved().currentSelectLevel, 1) << "the choice waits for the next save";
    } else {
      EXPECT_EQ(MConstants::CurrentLevelNumber, levelBefore);
      EXPECT_EQ(h.hub->currentMenuName, MenuNames::ENVIORNMENT_SELECTION);
      EXPECT_TRUE(h.analytics->events.empty());
      // For the far locked level this also checks that no popup opened at all.
      EXPECT_EQ(h.hub->isSubMenuVisible, c.offersUnlock);
      if (c.offersUnlock) {
        EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::LEVEL_UNLOCK_POPUP);
      }
    }
  }
}

// The button only marks the purpose of the ad and asks for it; the unlock comes later, when the ad
// has been watched. The selection moves one step on from where it was, 3 to 4, and does not jump
// to the newly opened level 8.
TEST(LevelSelectionMenuManager, AdUnlockMovesTheSelectionOneStepAndSaves) {
  HubWorld h({.withAds = true});
  h.profile().LastUnlockedLevel = 7;
  h.profile().currentSelectLevel = 3;
  Grid g;
  h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 10); });
  h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
  // The fake ad policy counts the request and does nothing more, so the counters stay as they are
  // until the test plays the policy's part below.
  g.grid->UnlockLevelButtonClik();
  EXPECT_TRUE(AdsManager::isUnLockLevel);
  EXPECT_EQ(h.ads->calls["ShowRewardedAdd"], 1);
  // The policy delivers a successful ad.
  AdsManager::isUnLockLevel = false;
  // Reached through the static Instance, which must point at the grid built for this test.
  LevelSelectionMenuManager::Instance->UnlockLevel();
  EXPECT_EQ(h.profile().LastUnlockedLevel, 8);
  EXPECT_EQ(h.profile().currentSelectLevel, 4);
  EXPECT_EQ(MConstants::CurrentLevelNumber, 4);
  EXPECT_EQ(h.saved().LastUnlockedLevel, 8);
  EXPECT_EQ(h.saved().currentSelectLevel, 4);
  // The grid is redrawn by the unlock itself, without showing the screen again: buttons[7] is
  // level 8 and buttons[3] is level 4.
  EXPECT_EQ(lookOf(*g.buttons[7]), Look::Open);
  EXPECT_EQ(lookOf(*g.buttons[3]), Look::Current);
}

// In mega mode the same call raises the mega counter and the mega selection from 2 to 3 and leaves
// the career counter at its starting 1. No ad policy is needed, as UnlockLevel is called directly.
TEST(LevelSelectionMenuManager, MegaAdUnlockRaisesTheMegaCounters) {
  HubWorld h;
  h.profile().LastUnlockedRaceModeLevel = 2;
  h.profile().currentSelectRaceModeLevel = 2;
  MConstants::CurrentGameMode = GAME_MODES::MEGA;
  Grid g;
  h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 5); });
  h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
  g.grid->UnlockLevel();
  EXPECT_EQ(h.profile().LastUnlockedRaceModeLevel, 3);
  EXPECT_EQ(h.profile().currentSelectRaceModeLevel, 3);
  EXPECT_EQ(h.profile().LastUnlockedLevel, 1);
  EXPECT_EQ(MConstants::CurrentLevelNumber, 3);
}

TEST(LevelSelectionMenuManager, UnlockWithoutAnAdPolicyShowsNoVideo) {
  // HubWorld creates no ad policy unless asked to, so the button finds none and must answer with a
  // popup and leave the counter alone.
  HubWorld h;
  Grid g;
  h.enter([&](HubWorld& hw, kv::Engine& e) { g = addGrid(hw, e, 3); });
  g.grid->UnlockLevelButtonClik();
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::NO_VIDEO_POPUP);
  EXPECT_EQ(h.profile().LastUnlockedLevel, 1);
}

namespace {
struct EnvScreen {
  EnviornmentSelectionMenu* menu = nullptr;
  std::vector<EnvironmentLockController*> buttons;
  EnvironmentPopupManager* popup = nullptr;
};

// Fills the same screen that addGrid uses, so a test adds one or the other. Environment n is at
// buttons[n - 1], and the purchase popup gets its own manager and price label.
EnvScreen addEnvironments(HubWorld& h, kv::Engine& e) {
  EnvScreen s;
  auto& screen = h.screen(MenuNames::ENVIORNMENT_SELECTION);
  s.menu = &screen.AddComponent<EnviornmentSelectionMenu>();
  s.menu->menuManger = h.hub;
  for (int id = 1; id <= 3; ++id) {
    auto& b = e.createObject("Env" + std::to_string(id), &screen);
    auto& lock = b.AddComponent<EnvironmentLockController>();
    lock.EnvironmentId = id;
    lock.lockOverLay = &e.createObject("Lock", &b);
    lock.priceText = &e.createObject("Price", &b).AddComponent<kv::Text>();
    s.buttons.push_back(&lock);
  }
  s.popup = &h.popup(SubMenuNames::ENV_UNLOCK_POPUP).AddComponent<EnvironmentPopupManager>();
  s.popup->requiredCoins = &e.createObject("Price", &h.popup(SubMenuNames::ENV_UNLOCK_POPUP)).AddComponent<kv::Text>();
  return s;
}
}  // namespace

// A lock shows only if the entry at position n also carries ID n. Entry 3 is marked locked but has
// ID 7, so environment 3 counts as open.
TEST(EnviornmentSelectionMenu, LockOverlaysAndPrices) {
  HubWorld h;
  h.profile().envioronmentList = {{1, 0, false}, {2, 1500, true}, {7, 3000, true}};  // entry 3 carries another ID
  EnvScreen s;
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addEnvironments(hw, e); });
  h.hub->showMenu(MenuNames::ENVIORNMENT_SELECTION);
  EXPECT_FALSE(s.buttons[0]->lockOverLay->activeSelf());
  EXPECT_TRUE(s.buttons[1]->lockOverLay->activeSelf());
  EXPECT_FALSE(s.buttons[2]->lockOverLay->activeSelf()) << "an entry whose ID is not n leaves environment n open";
  EXPECT_EQ(s.buttons[1]->priceText->text, "1500");
}

// Holding exactly the price is enough: 1500 gold opens the purchase popup, 1499 the out-of-cash
// one. The environment is recorded as current in both cases, before anything is paid.
TEST(EnviornmentSelectionMenu, LockedEnvironmentChecksGoldAtThePriceAndOneBelow) {
  for (auto [gold, popup] : {std::pair{1500, SubMenuNames::ENV_UNLOCK_POPUP}, {1499, SubMenuNames::OUT_OF_CASH}}) {
    SCOPED_TRACE(gold);
    HubWorld h;
    h.profile().PlayerGold = gold;
    // Starts as true so the refusal can be seen to clear it. The out-of-cash popup needs it false
    // to work out the shortfall from the environment's price and not the vehicle's. The purchase
    // path leaves it untouched.
    OutOfCashMenu::isCarBuy = true;
    EnvScreen s;
    h.enter([&](HubWorld& hw, kv::Engine& e) { s = addEnvironments(hw, e); });
    s.menu->SelectEnviornMent(2);
    EXPECT_EQ(h.profile().CurrentEnvironment, 2);
    EXPECT_EQ(h.hub->currentSubMenu, popup);
    EXPECT_EQ(OutOfCashMenu::isCarBuy, popup != SubMenuNames::OUT_OF_CASH);
    if (popup == SubMenuNames::ENV_UNLOCK_POPUP) {
      EXPECT_EQ(s.popup->requiredCoins->text, "1500");
    }
    // Gives a scene load requested by mistake time to happen; a locked environment must leave the
    // player in the hub.
    h.w.frames(5);
    EXPECT_EQ(h.w->activeSceneName(), "Hub");
  }
}

TEST(EnviornmentSelectionMenu, BuyingAnEnvironmentPaysSavesAndLoadsIt) {
  HubWorld h;
  h.profile().PlayerGold = 2000;
  // Set after HubWorld is constructed, whose reset of the statics would otherwise come later and
  // could undo it.
  MConstants::Env_2 = "UIScene";  // a scene of its own, to see which one loads
  EnvScreen s;
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addEnvironments(hw, e); });
  // Selecting has to come first: UnlockEnviornment takes no argument and buys the environment
  // recorded here.
  s.menu->SelectEnviornMent(2);
  s.menu->UnlockEnviornment();
  EXPECT_EQ(h.profile().PlayerGold, 500);
  EXPECT_FALSE(h.profile().envioronmentList.at(1).isLocked);
  EXPECT_EQ(h.saved().PlayerGold, 500);
  EXPECT_FALSE(h.saved().envioronmentList.at(1).isLocked);
  // The purchase refreshes the balance label at once, 2000 - 1500 = 500.
  EXPECT_EQ(h.gold->text, "500");
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::LOADING);
  // The list was not cleared beforehand, so this also shows that nothing else was sent since the
  // start, and that the selection is reported before the unlock.
  EXPECT_EQ(h.analytics->events, (std::vector<SentEvent>{{"SelectEnviroment", {{"Enviroment", "2"}}},
                                                         {"UnlockEnviroment", {{"Enviroment", "2"}}}}));
  // The loading popup is visible first; the scene changes on the next frame.
  h.w.frames(1);
  EXPECT_EQ(h.w->activeSceneName(), "UIScene");
}

TEST(EnviornmentSelectionMenu, OpenEnvironmentLoadsItsSceneWhateverTheVehicle) {
  HubWorld h;
  // The pinned catalogue locks every vehicle but the first. Choosing an open environment does not
  // look at that and goes straight to loading.
  h.profile().CurrentSelectedVehicle = 2;  // locked in the default data
  EnvScreen s;
  h.enter([&](HubWorld& hw, kv::Engine& e) { s = addEnvironments(hw, e); });
  s.menu->SelectEnviornMent(1);
  EXPECT_EQ(h.hub->currentSubMenu, SubMenuNames::LOADING);
  h.w.frames(1);
  EXPECT_EQ(h.w->activeSceneName(), "MegaRamp_City");
}
