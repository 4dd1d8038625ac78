// The menu scene as built: its lists, its bindings and its first look.
#include "game/menus/level_selection_menu_manager.h"
#include "content/menus/ui_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/services/files.h"

#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/garage/orbit_camera.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

namespace {

// Every control of the scene, active or not.
template <class C>
std::vector<C*> all(kv::Engine& e) {
  return e.findObjectsOfType<C>(true);
}

// Goes through the click list of each button and the change list of each toggle, and asks each
// bound target whether it knows the operation by its name. A renamed operation is caught here
// without pressing the control.
void expectEveryBindingResolves(kv::Engine& e) {
  int bindings = 0;
  auto check = [&](const std::vector<kv::UiBinding>& list, const std::string& where) {
    for (auto& b : list) {
      ++bindings;
      // A failed ASSERT leaves only the lambda: the rest of this control's list is skipped, which
      // keeps the null target from being used below, and the other controls are still checked.
      ASSERT_TRUE(b.target) << where << ": bound to nothing";
      EXPECT_TRUE(b.target->hasOperation(b.op)) << where << ": " << b.target->typeName() << " has no '" << b.op << "'";
    }
  };
  for (auto* b : all<kv::Button>(e)) check(b->onClick, b->gameObject().path());
  for (auto* t : all<kv::Toggle>(e)) check(t->onValueChanged, t->gameObject().path());
  // A lower limit, so that a search which finds few controls or none cannot pass for having
  // nothing to complain about.
  EXPECT_GT(bindings, 60);
}

}  // namespace

TEST(UIScene, EveryControlIsBoundToAnExistingOperation) {
  // The showroom kind is given when the world is made, so each kind gets a world and a boot of its
  // own.
  for (auto kind : {content::ShowroomKind::DriveOut, content::ShowroomKind::Orbit}) {
    MenuWorld m(kind);
    m.bootIntoMenus();
    expectEveryBindingResolves(m.w.engine());
  }
}

TEST(UIScene, OpensOnTheMainMenuWithTheBalancesAndEveryPopupClosed) {
  MenuWorld m;
  m.bootIntoMenus();
  auto& hub = *MainMenuManager::Instance;
  ASSERT_EQ(hub.menusList.size(), 4u);
  ASSERT_EQ(hub.subMenusList.size(), 13u);
  EXPECT_EQ(m.ui.screen(), MenuNames::MAIN_MENU);
  EXPECT_EQ(m.ui.activeScreens(), 1);
  EXPECT_EQ(m.ui.popup(), std::nullopt);
  for (auto& p : hub.subMenusList) EXPECT_FALSE(p->activeSelf()) << p->name;
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Gold"), std::to_string(m.profile().PlayerGold));
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Cash"), std::to_string(m.profile().PlayerCash));
  EXPECT_EQ(m.ui.text("MenuCanvas/TopBar/Rank/Value"), "1");
  // The text and the link are joined with nothing between them, so a space or a line break has to
  // be part of the share text itself.
  EXPECT_EQ(hub.body, m.settings.links.shareText + m.settings.links.storePage);
}

TEST(UIScene, MainMenuLinksAndShare) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Rate");
  m.press("MenuCanvas/MainMenu/MoreGames");
  m.press("MenuCanvas/MainMenu/Social");
  m.press("MenuCanvas/MainMenu/Share");
  auto& platform = *m.w->services().platform;
  // Links are kept in the order of the presses. Four presses give three links, because Share goes
  // to the platform's shares instead.
  EXPECT_EQ(platform.openedLinks(), (std::vector<std::string>{m.settings.links.storePage, m.settings.links.developerPage,
                                                              m.settings.links.socialPage}));
  ASSERT_EQ(platform.shares().size(), 1u);
  // The wording is written out here, so a change of the share text in the settings has to be made
  // in this line too.
  EXPECT_EQ(platform.shares()[0].text, "Free Download Korvath from Google Play." + m.settings.links.storePage);
}

TEST(UIScene, PopupsCloseWithTheirControlsAndTheBackKey) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Settings");
  EXPECT_EQ(m.ui.popup(), SubMenuNames::SETTING_MENU);
  m.press("PopupCanvas/Settings/Frame/Card/Close");
  EXPECT_EQ(m.ui.popup(), std::nullopt);
  m.press("MenuCanvas/TopBar/FreeGold");
  EXPECT_EQ(m.ui.popup(), SubMenuNames::FREE_GOLD_POPUP);
  m.ui.backKey();
  EXPECT_EQ(m.ui.popup(), std::nullopt);
  // Back at the root offers to quit; STAY keeps the game.
  m.ui.backKey();
  EXPECT_EQ(m.ui.popup(), SubMenuNames::EXIT);
  m.press("PopupCanvas/Exit/Frame/Card/Close");
  // Checked between the two visits of the popup, so a quit requested by Close is not mistaken for
  // one requested by Quit.
  EXPECT_FALSE(m.w->services().platform->quitRequested());
  m.ui.backKey();
  m.press("PopupCanvas/Exit/Frame/Card/Quit");
  EXPECT_TRUE(m.w->services().platform->quitRequested());
}

TEST(UIScene, FreeGoldWithoutAnAdPolicyReportsNoVideo) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/TopBar/FreeGold");
  m.press("PopupCanvas/FreeGold/Frame/Card/Watch");
  // One popup takes the place of the other: closing this one leads back to no popup at all, not to
  // the free gold offer.
  EXPECT_EQ(m.ui.popup(), SubMenuNames::NO_VIDEO_POPUP);
  m.press("PopupCanvas/NoVideo/Frame/Card/Close");
  EXPECT_EQ(m.ui.popup(), std::nullopt);
  // The popup is closed by now, so this asks only whether the object still exists; a popup
  // destroyed on closing could not be shown a second time.
  EXPECT_NE(m.ui.object("PopupCanvas/NoVideo"), nullptr) << "the hub's popup survives its OK";
}

TEST(UIScene, SettingsPopupShowsAndStoresTheChoices) {
  MenuWorld m;
  m.boot();
  // Set between the boot and the menus, so the popup has to draw its icons from the profile and
  // not from the default choice.
  m.profile().SelectedControl = 2;
  m.enterMenus();
  m.press("MenuCanvas/MainMenu/Settings");
  const std::string card = "PopupCanvas/Settings/Frame/Card/";
  kv::test::UiDriver& ui = m.ui;
  EXPECT_EQ(ui.picture(card + "Steering/Icon")->name, "menu-wheel");
  // Compares the texture objects, not their names: the two controls must not share one picture.
  EXPECT_NE(ui.picture(card + "Steering/Icon"), ui.picture(card + "Tilt/Icon"));
  m.press(card + "Tilt");
  // Tilt is stored as 1 and replaces the 2 set above. The stored profile is read right after the
  // press, so the choice has to be saved without waiting for the popup to close.
  EXPECT_EQ(m.saved().SelectedControl, 1);
  m.press(card + "Sound");
  EXPECT_FALSE(m.saved().isSoundOn);
  // The sound switch has to act on the running audio at once as well as on the stored profile.
  EXPECT_EQ(m.w->audio().masterVolume, 0.0f);
}

TEST(UIScene, ModeScreenLockAndItsExplanation) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Play");
  EXPECT_EQ(m.ui.screen(), MenuNames::MODE_SELCT_MENU);
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/ModeSelection/MegaRamp/LockOverlay"));
  // The overlay is a control itself: a press on the locked mode explains the lock instead of
  // opening the level screen.
  m.press("MenuCanvas/ModeSelection/MegaRamp/LockOverlay");
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/ModeSelection/EndlessModeInfo"));
  m.press("MenuCanvas/ModeSelection/EndlessModeInfo/Card/Ok");
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/ModeSelection/EndlessModeInfo"));

  // Up again, the back key closes it first, then leaves the screen; it is
  // not there on the next visit.
  m.press("MenuCanvas/ModeSelection/MegaRamp/LockOverlay");
  ASSERT_TRUE(m.ui.isActive("MenuCanvas/ModeSelection/EndlessModeInfo"));
  // One press of the back key undoes one layer. The explanation lies within the mode screen, so
  // the screen must still be the same after the first press.
  m.ui.backKey();
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/ModeSelection/EndlessModeInfo"));
  EXPECT_EQ(m.ui.screen(), MenuNames::MODE_SELCT_MENU);
  m.ui.backKey();
  EXPECT_EQ(m.ui.screen(), MenuNames::MAIN_MENU);
  m.press("MenuCanvas/MainMenu/Play");
  EXPECT_EQ(m.ui.screen(), MenuNames::MODE_SELCT_MENU);
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/ModeSelection/EndlessModeInfo"));
}

TEST(UIScene, LevelScreenShowsTheGridOfTheMode) {
  MenuWorld m;
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/Career");
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid"));
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/LevelSelection/MegaGrid"));
  EXPECT_EQ(m.ui.text("MenuCanvas/LevelSelection/Title"), "CAREER");
  // A new profile stands at level 1: that button has the current look, and the padlocks begin at
  // level 2.
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid/Level01/Current"));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid/Level02/Padlock"));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid/Level15/Padlock"));
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/LevelSelection/Env1/LockOverlay"));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/Env2/LockOverlay"));
  // Screen names count from 1 and the list from 0, so Env3 takes its price from index 2.
  EXPECT_EQ(m.ui.text("MenuCanvas/LevelSelection/Env3/LockOverlay/Price"),
            std::to_string(m.profile().envioronmentList.at(2).UnlockPrice));
  // Changes the profile behind the screen's back. Going back to the mode screen has to read it
  // again, otherwise the mega ramp would keep the lock it showed on the first visit.
  m.profile().LastUnlockedLevel = 5;
  m.ui.backKey();
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/ModeSelection/MegaRamp/LockOverlay"));
  m.press("MenuCanvas/ModeSelection/MegaRamp");
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/MegaGrid"));
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid"));
  EXPECT_EQ(m.ui.text("MenuCanvas/LevelSelection/Title"), "MEGA RAMP SERIES");
}

TEST(UIScene, OrbitShowroomCirclesTheVehicleItBrowsesTo) {
  MenuWorld m(content::ShowroomKind::Orbit);
  m.bootIntoMenus();
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/FreeDrive");
  EXPECT_EQ(m.ui.screen(), MenuNames::VEHICLE_MENU);
  // The argument includes inactive objects, so the camera is found whether or not it is switched
  // on; that is checked separately below.
  auto* camera = m.w->findObjectOfType<OrbitCamera>(true);
  ASSERT_NE(camera, nullptr);
  EXPECT_TRUE(camera->enabled());
  EXPECT_EQ(camera->target->name, "Car1");
  EXPECT_EQ(m.ui.text("MenuCanvas/VehicleMenu/VehicleName"), m.settings.vehicles[0].name);
  m.press("MenuCanvas/VehicleMenu/Next");
  // The camera gets a second of frames to reach the new vehicle before its target and its distance
  // are judged.
  m.w.seconds(1);
  EXPECT_EQ(camera->target->name, "Car2");
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/VehicleMenu/Buy"));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/VehicleMenu/Padlock"));
  EXPECT_EQ(m.ui.text("MenuCanvas/VehicleMenu/VehicleName"), m.settings.vehicles[1].name);
  // The vector from the vehicle to the camera. Its length has to equal the camera's distance
  // within 0.001, wherever on the circle the camera is.
  const kv::Vec3 offset = camera->transform().position() - camera->target->transform().position();
  EXPECT_NEAR(offset.length(), camera->distance, 1e-3f);
  m.ui.backKey();
  // Leaving the vehicle screen has to switch the camera off, not just hide the controls.
  EXPECT_FALSE(camera->enabled());
}

TEST(MenuSettings, MalformedFilesNameTheFileAndTheFault) {
  // One of the two texts is set in each case and the other is null, which stands for the valid
  // text. The fault can then come from one file only, and the message must name that file.
  struct Case {
    const char* links;
    const char* menus;
    const char* fault;
  };
  const std::string okLinks = R"({"storePage": "https://a.example/x", "developerPage": "https://a.example/d",
      "socialPage": "https://a.example/s", "shareSubject": "S", "shareText": "T"})";
  const std::string okMenus = R"({"showroom": "orbit", "environments": ["a", "b", "c"]})";
  // Each text is faulty in the way its message tells: the first stops after storePage, so
  // developerPage is reported missing, and the fourth lists one environment where three are
  // needed.
  const Case cases[] = {
      {R"({"storePage": "https://a.example/x"})", nullptr, "missing field 'developerPage'"},
      {R"({"storePage": "ftp://a.example/x", "developerPage": "", "socialPage": "", "shareSubject": "", "shareText": ""})",
       nullptr, "'storePage' must be an http or https link"},
      {nullptr, R"({"showroom": "carousel", "environments": []})", "expected \"drive-out\" or \"orbit\""},
      {nullptr, R"({"showroom": "orbit", "environments": ["a"]})", "'environments' must be a list of 3 texts"},
      {nullptr, R"({"showroom": "orbit", "environments": ["a","b","c"], "extra": 1})", "unknown field 'extra'"},
      {"not json", nullptr, "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    try {
      content::MenuSettings s;
      // The links are read first, so a case with faulty links throws before the menus are looked
      // at.
      if (c.links) content::parseLinks(c.links, "links.json");
      else content::parseLinks(okLinks, "links.json");
      content::parseMenus(c.menus ? c.menus : okMenus, "menus.json", s);
      // Reached only when both texts were accepted. An exception of another type is not caught
      // below and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const content::MenuSettingsError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find(c.links ? "links.json: " : "menus.json: "), std::string::npos) << what;
      EXPECT_NE(what.find(c.fault), std::string::npos) << what;
    }
  }
  // The valid menus text must pass by itself, or the refusals above would prove nothing about
  // their faults.
  content::MenuSettings s;
  content::parseMenus(okMenus, "menus.json", s);
  EXPECT_EQ(s.showroom, content::ShowroomKind::Orbit);
}

TEST(MenuSettings, TheShowroomNeedsFiveVehicles) {
  kv::test::TempDir dir;
  // The folder has to exist before the vehicle file is written into it.
  std::filesystem::create_directories(dir.path() + "/levels");
  // The other two files are copied unchanged, so that loading has only the vehicles to complain
  // about.
  std::filesystem::copy_file(std::string(KORVATH_CONTENT_DIR) + "/links.json", dir.file("links.json"));
  std::filesystem::copy_file(std::string(KORVATH_CONTENT_DIR) + "/menus.json", dir.file("menus.json"));
  // The real catalogue without its last vehicle.
  std::string text;
  ASSERT_TRUE(kv::readWholeFile(std::string(KORVATH_CONTENT_DIR) + "/levels/vehicles.json", text));
  auto json = nlohmann::json::parse(text);
  // Removes by index: of five vehicles the one at index 4 goes and four stay, the number the
  // expected message gives. A catalogue of another length would need another message here.
  json["vehicles"].erase(json["vehicles"].size() - 1);
  ASSERT_TRUE(kv::writeFileAtomically(dir.file("levels/vehicles.json"), json.dump()));
  try {
    content::loadMenuSettings(dir.path());
    ADD_FAILURE() << "accepted";
  } catch (const content::MenuSettingsError& e) {
    EXPECT_NE(std::string(e.what()).find("levels/vehicles.json: the showroom shows 5 vehicles, the file has 4"),
              std::string::npos)
        << e.what();
  }
}

// The ad unlock redraws every level button, also those of the grid not on
// display, which have never been enabled.
TEST(UIScene, AdUnlockInTheMegaGridRedrawsItsButtons) {
  MenuWorld m;
  m.bootIntoMenus();
  m.profile().LastUnlockedLevel = 5;  // opens the mega-ramp mode
  m.press("MenuCanvas/MainMenu/Play");
  m.press("MenuCanvas/ModeSelection/MegaRamp");
  // The career grid must not have been on display, because its buttons are the ones that have
  // never been enabled when the redraw reaches them.
  ASSERT_FALSE(m.ui.isActive("MenuCanvas/LevelSelection/CareerGrid"));
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/MegaGrid/Level02/Padlock"));
  // Called directly, so no ad has to be played for it.
  LevelSelectionMenuManager::Instance->UnlockLevel();
  // The unlock counts for the mode on display: the mega ramp goes from level 1 to 2.
  EXPECT_EQ(m.profile().LastUnlockedRaceModeLevel, 2);
  EXPECT_FALSE(m.ui.isActive("MenuCanvas/LevelSelection/MegaGrid/Level02/Padlock"));
  // The current-level look follows the career selection in every mode.
  EXPECT_TRUE(m.ui.isActive("MenuCanvas/LevelSelection/MegaGrid/Level02/Button"));
  // A button redrawn before it was first enabled may use references it has not looked up yet. That
  // shows in the log and not in the checks above.
  EXPECT_FALSE(m.w.logs().contains("unset reference"));
}
