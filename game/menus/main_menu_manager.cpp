/*
 * Runs the menu scene in layers: one menu from menusList, a popup from subMenusList over it, and
 * separate overlays. showMenu records each menu on menusStack, and handleBackMenu closes the popup
 * or overlay first and only then steps back through that stack. OnEnable rebuilds the stack and
 * uses up the static flags that ask for a jump to the level selection or the rank-up popup. The
 * car methods compare the profile's balance with the selected car's price to choose a popup, and
 * the other actions go to the platform, the event log or the promo button.
 */
#include "game/menus/main_menu_manager.h"

#include <string>

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/ads/ads_manager.h"
#include "game/menus/android_bridge.h"
#include "game/menus/menu_events.h"
#include "game/menus/out_of_cash_menu.h"
#include "game/menus/profile_access.h"
#include "game/menus/steering_choice.h"
#include "game/promo/promo_button.h"

MainMenuManager::MainMenuManager() {
  expose("StartMenuDrive", &MainMenuManager::StartMenuDrive);
  expose("BackToStartMenu", &MainMenuManager::BackToStartMenu);
  expose("openSettings", &MainMenuManager::openSettings);
  expose("openGameModesMenu", &MainMenuManager::openGameModesMenu);
  expose("openCarUnlockPopup", &MainMenuManager::openCarUnlockPopup);
  expose("openCarUpGradePopup", &MainMenuManager::openCarUpGradePopup);
  expose("AdGold", &MainMenuManager::AdGold);
  expose("RateUs", &MainMenuManager::RateUs);
  expose("MoreGames", &MainMenuManager::MoreGames);
  expose("FB", &MainMenuManager::FB);
  expose("WhatsApp", &MainMenuManager::WhatsApp);
  expose("shareText", &MainMenuManager::shareText);
  expose("ShowLeaderBoard", &MainMenuManager::ShowLeaderBoard);
  expose("ApplicationQuit", &MainMenuManager::ApplicationQuit);
  expose("ToggleSound", &MainMenuManager::ToggleSound);
  expose("ChangeController", &MainMenuManager::ChangeController);
  expose("CloseSubMenu", &MainMenuManager::CloseSubMenu);
  expose("handleBackMenu", &MainMenuManager::handleBackMenu);
  expose("RefreshData", &MainMenuManager::RefreshData);
  expose("refreshPromoData", &MainMenuManager::refreshPromoData);
  expose("PromoteGame", &MainMenuManager::PromoteGame);
}

void MainMenuManager::Awake() { Instance = this; }

// The enum value is the list index, so menusList has to follow the order of MenuNames;
// subMenusList and SubMenuNames are tied in the same way.
kv::GameObject& MainMenuManager::menuObject(MenuNames m) const {
  return *menusList.at(static_cast<std::size_t>(m));
}

kv::GameObject& MainMenuManager::subMenuObject(SubMenuNames m) const {
  return *subMenusList.at(static_cast<std::size_t>(m));
}

// Entering the menu scene.
void MainMenuManager::OnEnable() {
  RefreshData();
  // The button shows a game from the start, so a first press has one to open.
  refreshPromoData();
  // Emptied first so that MAIN_MENU becomes the bottom entry, where the back key offers the exit
  // popup.
  menusStack = {};
  showMenu(MenuNames::MAIN_MENU);
  auto profile = currentProfile();
  engine().audio().masterVolume = profile->isSoundOn ? 1.0f : 0.0f;
  ChangeController(profile->SelectedControl);
  // The flags are static and outlive the scene, so each is cleared once used; otherwise the next
  // entry would jump again. The main menu is already on the stack, so going back from the level
  // selection leads there. If neither mode flag is set, the current game mode stays.
  if (isGoToGrage) {
    isGoToGrage = false;
    if (isGoToCampaign)
      MConstants::CurrentGameMode = GAME_MODES::LEVEL;
    else if (isGoToMega)
      MConstants::CurrentGameMode = GAME_MODES::MEGA;
    isGoToMega = false;
    isGoToCampaign = false;
    showMenu(MenuNames::ENVIORNMENT_SELECTION);
  }
  if (isRankUp) {
    isRankUp = false;
    showSubMenu(SubMenuNames::LEVEL_UP);
  }
  if (AdsManager::instance) AdsManager::instance->RequestBanner();
}

void MainMenuManager::Update() {
  if (engine().input().backKeyDown()) handleBackMenu();
  // The game on the button was clicked on the exit popup's: show another.
  if (promoButtonIsStale({promoSpriteList, promo, promoImage.getIfAlive()})) refreshPromoData();
}

void MainMenuManager::showMenu(MenuNames menuName) {
  // Hiding comes before showing so that asking for the menu already on display leaves it active;
  // the other order would end with it hidden.
  menuObject(currentMenuName).SetActive(false);
  menuObject(menuName).SetActive(true);
  menusStack.push_back(menuName);
  currentMenuName = menuName;
}

void MainMenuManager::showSubMenu(SubMenuNames menuName) {
  // Hiding the whole list first means a popup opened from another one replaces it, which matters
  // because CloseSubMenu hides only currentSubMenu.
  for (auto& popup : subMenusList) popup->SetActive(false);
  isSubMenuVisible = true;
  currentSubMenu = menuName;
  subMenuObject(menuName).SetActive(true);
}

void MainMenuManager::CloseSubMenu() {
  isSubMenuVisible = false;
  subMenuObject(currentSubMenu).SetActive(false);
}

// Each press undoes one thing: the popup, else an open overlay, else the current menu.
void MainMenuManager::handleBackMenu() {
  if (isSubMenuVisible) {
    CloseSubMenu();
    return;
  }
  // Searched from the end, so of several open overlays the one listed last closes first.
  for (auto it = overlaysList.rbegin(); it != overlaysList.rend(); ++it) {
    if (*it && (*it)->activeInHierarchy()) {
      (*it)->SetActive(false);
      return;
    }
  }
  if (menusStack.size() <= 1) {
    showSubMenu(SubMenuNames::EXIT);
    return;
  }
  // Switches menus by hand because showMenu would push the target again. With A, B, C on the
  // stack, C is hidden, B is shown and A, B remain. currentMenuName has to follow, as showMenu
  // uses it to decide what to hide.
  MenuNames leaving = menusStack.back();
  MenuNames target = menusStack[menusStack.size() - 2];
  menusStack.pop_back();
  currentMenuName = target;
  menuObject(leaving).SetActive(false);
  menuObject(target).SetActive(true);
}

// The labels are copies of the profile's values, so code that changes gold, cash or rank has to
// call this afterwards, as the reward popups do.
void MainMenuManager::RefreshData() {
  auto profile = currentProfile();
  PlayerGoldText->text = std::to_string(profile->PlayerGold);
  PlayerCashText->text = std::to_string(profile->PlayerCash);
  PlayerRankText->text = std::to_string(profile->Rank);
  if (profile->isPromoClicked && promoIcon) promoIcon->SetActive(false);
}

void MainMenuManager::StartMenuDrive() {
  showMenu(MenuNames::MODE_SELCT_MENU);
  menus::sendEvent("MainMenuPlay");
}

void MainMenuManager::BackToStartMenu() { showMenu(MenuNames::MAIN_MENU); }

void MainMenuManager::openSettings() { showSubMenu(SubMenuNames::SETTING_MENU); }

// Play with the selected vehicle.
void MainMenuManager::openGameModesMenu() {
  auto profile = currentProfile();
  const PlayerCar& car = selectedCar(*profile);
  // A locked car turns the request into a purchase offer, and no scene is loaded.
  if (car.isLocked) {
    openCarUnlockPopup();
    return;
  }
  // The loading popup goes up before the load is started, so it covers the wait.
  Instance->showSubMenu(SubMenuNames::LOADING);
  engine().loadSceneAsync(MConstants::Env_1);
}

void MainMenuManager::openCarUnlockPopup() {
  auto profile = currentProfile();
  const PlayerCar& car = selectedCar(*profile);
  // A balance equal to the price is enough. Unlocking is paid in gold, whereas upgrades are
  // checked against cash.
  if (profile->PlayerGold >= car.UnlockPrice) {
    showSubMenu(SubMenuNames::CAR_UNLOCK_POPUP);
  } else {
    // Both flags are set before the shared popup is shown. isUpgrade needs clearing here because
    // openCarUpGradePopup leaves it true.
    OutOfCashMenu::isCarBuy = true;
    OutOfCashMenu::isUpgrade = false;
    showSubMenu(SubMenuNames::OUT_OF_CASH);
  }
}

void MainMenuManager::openCarUpGradePopup() {
  auto profile = currentProfile();
  const PlayerCar& car = selectedCar(*profile);
  if (profile->PlayerCash < car.UpgradePrice) {
    OutOfCashMenu::isUpgrade = true;  // the popup shows the upgrade's cash figures
    showSubMenu(SubMenuNames::OUT_OF_CASH);
  } else
    showSubMenu(SubMenuNames::CAR_UPGRADE_POPUP);
}

void MainMenuManager::AdGold() {
  showSubMenu(SubMenuNames::FREE_GOLD_POPUP);
  menus::sendEvent("FreeGold", {{"position", "MainMenu"}});
}

void MainMenuManager::RateUs() {
  engine().services().platform->openURL(MConstants::RATE_US);
  menus::sendEvent("Rate Us");
}

void MainMenuManager::MoreGames() {
  engine().services().platform->openURL(moreGamesLink);
  menus::sendEvent("More Games");
}

void MainMenuManager::FB() {
  engine().services().platform->openURL(socialPageLink);
  menus::sendEvent("FB");
}

// The share intent names no target app, so the choice of who handles it is left to the platform.
void MainMenuManager::WhatsApp() {
  shareText();
  menus::sendEvent("Share");
}

// The platform's share action: a plain-text send intent with a subject and
// the text, started on the current activity without a chooser.
void MainMenuManager::shareText() {
  kv::Platform& platform = *engine().services().platform;
  // The class wrapper supplies the static constants, while the object is the intent instance being
  // filled in.
  AndroidJavaClass intentClass(platform, android::kIntentClass);
  AndroidJavaObject intentObject(platform, android::kIntentClass);
  intentObject.Call("setAction", {intentClass.GetStatic("ACTION_SEND")});
  intentObject.Call("setType", {"text/plain"});
  intentObject.Call("putExtra", {intentClass.GetStatic("EXTRA_SUBJECT"), subject});
  intentObject.Call("putExtra", {intentClass.GetStatic("EXTRA_TEXT"), body});
  // startActivity is an instance method, so the running activity is first fetched from a static
  // field of the player class.
  AndroidJavaClass player(platform, android::kPlayerClass);
  AndroidJavaObject currentActivity = player.GetStaticObject("currentActivity");
  currentActivity.Call("startActivity", intentObject);
}

// There is no leaderboard service: only the event.
void MainMenuManager::ShowLeaderBoard() { menus::sendEvent("Leaderboard"); }

void MainMenuManager::ApplicationQuit() { engine().services().platform->quit(); }

// Changes the live volume only; the stored isSoundOn, which OnEnable applies, is not written here.
void MainMenuManager::ToggleSound(bool isOn) { engine().audio().masterVolume = isOn ? 1.0f : 0.0f; }

// An index for which steeringChoice returns nothing leaves the steering as it is.
void MainMenuManager::ChangeController(int index) {
  if (auto choice = steeringChoice(index)) applySteering(*choice);
}


void MainMenuManager::refreshPromoData() {
  refreshPromoButton(engine(), {promoSpriteList, promo, promoImage.getIfAlive()});
}

void MainMenuManager::PromoteGame() {
  pressPromoButton(engine(), {promoSpriteList, promo, promoImage.getIfAlive()});
}
