#pragma once
// The menu scene's hub: one screen on display with a history for the back
// key, at most one popup over it, the balances, and the operations behind the
// main menu's buttons and the showroom's play, buy and upgrade buttons.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/menus/hub_flags.h"
#include "game/menus/menu_names.h"
#include "game/promo/promo_data.h"
#include "game/state/mconstants.h"

class MainMenuManager : public kv::Component, public MainMenuManagerFlags {
 public:
  kv::Ref<kv::Text> PlayerGoldText;
  kv::Ref<kv::Text> PlayerCashText;
  kv::Ref<kv::Text> PlayerRankText;
  MenuNames currentMenuName = MenuNames::MAIN_MENU;
  SubMenuNames currentSubMenu = SubMenuNames::SETTING_MENU;
  // One object per MenuNames / SubMenuNames value, in value order.
  std::vector<kv::Ref<kv::GameObject>> menusList;
  std::vector<kv::Ref<kv::GameObject>> subMenusList;
  // Overlays outside the popup list (the board of bests, the cross-promotion
  // panel, a screen's explanation): after an open popup, the back key closes
  // the last one open before it moves the screens.
  std::vector<kv::Ref<kv::GameObject>> overlaysList;
  std::vector<MenuNames> menusStack;
  static inline kv::Ref<MainMenuManager> Instance;
  // isRankUp, isGoToGrage, isGoToCampaign and isGoToMega are the static
  // flags of MainMenuManagerFlags.

  // The promoted-game button.
  kv::Ref<kv::GameObject> promoIcon;
  std::vector<std::shared_ptr<kv::Texture>> promoSpriteList;
  std::optional<PromoDataSerializeableScript> promo;  // the game the button shows
  kv::Ref<kv::Image> promoImage;

  bool isSubMenuVisible = false;
  std::string subject = "Pandrel Games Studio";
  std::string body = "Free Download Korvath from Google Play." + MConstants::RATE_US;
  // Settings of the game: the maker's developer page on the store and its social page.
  std::string moreGamesLink;
  std::string socialPageLink;

  MainMenuManager();
  void Awake() override;
  void OnEnable() override;
  void Update() override;

  // Navigation.
  void showMenu(MenuNames menuName);
  void showSubMenu(SubMenuNames menuName);
  void CloseSubMenu();
  void handleBackMenu();
  void RefreshData();

  // Controls of the screens and popups.
  void StartMenuDrive();
  void BackToStartMenu();
  void openSettings();
  void openGameModesMenu();
  void openCarUnlockPopup();
  void openCarUpGradePopup();
  void AdGold();
  void RateUs();
  void MoreGames();
  void FB();
  void WhatsApp();
  void shareText();
  void ShowLeaderBoard();
  void ApplicationQuit();
  void ToggleSound(bool isOn);
  void ChangeController(int index);
  // The promoted-game button (the same rules as PromoClickController).
  void refreshPromoData();
  void PromoteGame();

  kv::GameObject& menuObject(MenuNames m) const;
  kv::GameObject& subMenuObject(SubMenuNames m) const;
};
