#pragma once
// What the parts of the menu scene's builder share while they build.
// Object paths (for tests and the demo driver):
//   MenuHub                          the hub
//   MenuCanvas/MainMenu, /ModeSelection, /LevelSelection, /VehicleMenu
//   MenuCanvas/TopBar                balances, always over the screens
//   PopupCanvas/<popup>              one per SubMenuNames value
//   MenuCanvas/MainMenu/PromoButton  the promoted game (the hub's button)
//   MenuCanvas/MainMenu/OurGames     opens PopupCanvas/CrossPromotion
//   PopupCanvas/Exit/Frame/Card/Promo/PromoButton  the stand-alone promoted-game button
//   Garage                           the showroom's 3D room
//   MenuSounds/Purchase, /Locked     the chime and the "no"; Music the menu music
#include <array>

#include "content/menus/menu_settings.h"
#include "content/menus/menu_sounds.h"
#include "content/menus/menu_widgets.h"
#include "engine/core/engine.h"

class MainMenuManager;
class EnviornmentSelectionMenu;
class LevelSelectionMenuManager;
class VehicleMenuManager;
class VehicleMenuManagerOffRoad;
class OrbitCamera;

namespace content::menus {

struct GarageRoom {
  std::vector<kv::GameObject*> cars;  // vehicle n - 1
  kv::GameObject* exitPoint = nullptr;
  OrbitCamera* orbit = nullptr;       // the orbit showroom's camera
};

struct MenuBuild {
  kv::Engine& e;
  const MenuSettings& settings;
  MenuArt art;
  MainMenuManager& hub;
  kv::GameObject& menuCanvas;
  kv::GameObject& popupCanvas;

  std::array<kv::GameObject*, 4> screens{};
  std::array<kv::GameObject*, 13> popups{};
  EnviornmentSelectionMenu* environments = nullptr;
  LevelSelectionMenuManager* grid = nullptr;
  VehicleMenuManager* showroom = nullptr;            // drive-out showroom
  VehicleMenuManagerOffRoad* offRoadShowroom = nullptr;  // orbit showroom
  kv::Component* showroomComponent = nullptr;       // whichever of the two is built
  kv::Button* leaderboard = nullptr;                // the main menu's leaderboard control
  MenuSounds sounds{};
};

// Display spot and exit of the drive-out showroom's vehicles.
kv::Vec3 displaySpot();

void buildTopBar(MenuBuild& b);
void buildMainMenu(MenuBuild& b);
void buildModeScreen(MenuBuild& b);
void buildLevelScreen(MenuBuild& b);
void buildShowroomScreen(MenuBuild& b);
GarageRoom buildGarageRoom(kv::Engine& e, ShowroomKind kind, int selectedVehicle,
                           const std::vector<level::VehicleLook>& looks);
// The main menu's promoted-game button and the panel, before the popups so
// that a popup opened over the panel (the back key's exit popup) shows.
void buildPromotionPanel(MenuBuild& b);
void buildPopups(MenuBuild& b);
// Pop-in popups and the blinking loading title (game/effects).
void addMenuEffects(MenuBuild& b);
// After the popups: the exit popup's promoted-game button.
void buildPromotions(MenuBuild& b);

}  // namespace content::menus
