// Every analytics event the menu scene sends, from the control that sends it
// through the real boot scene's sender to the engine's analytics service:
// name, parameters, and the operation's own effect already in place when the
// event arrives.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/platform.h"
#include "engine/services/services.h"
#include "game/promo/promo_codec.h"
#include "game/promo/promo_data_controller.h"
#include "tests/content/menus/menu_world.h"

using menutest::MenuWorld;

namespace {

using Params = std::map<std::string, std::string>;
// One event as the observer saw it. The defaulted comparison includes effectDone, so a single
// comparison of lists checks the name, the parameters and the timing of the effect together.
struct Sent {
  std::string name;
  Params params;
  bool effectDone;  // the row's effect, read when the event arrived
  bool operator==(const Sent&) const = default;
};
// Lets GoogleTest print a readable event when the lists differ, and tells a late effect apart from
// a wrong name or parameter.
std::ostream& operator<<(std::ostream& os, const Sent& s) {
  os << s.name << " {";
  for (auto& [k, v] : s.params) os << k << ": " << v << ", ";
  return os << "} effect " << (s.effectDone ? "done" : "NOT done");
}

// One control and what pressing it must send. An empty prepare leaves the profile as booted, and
// an empty path means the control is reachable from the main menu. The events are listed in
// sending order, and effect is evaluated once for each event that arrives, so it has to hold from
// the first one on.
struct Row {
  const char* what;
  std::function<void(PlayerDataSerializeable&)> prepare;  // before the menus load
  std::vector<std::string> path;                          // presses that lead to the control
  std::string control;
  std::vector<std::pair<std::string, Params>> events;
  std::function<bool(MenuWorld&)> effect;
};

const std::string kMain = "MenuCanvas/MainMenu/", kVehicle = "MenuCanvas/VehicleMenu/";
const std::string kGrid = "MenuCanvas/LevelSelection/";

// Looks only at the newest link, and tests for an empty list first because back() needs an
// element.
bool lastLinkIs(MenuWorld& m, const std::string& link) {
  const auto& opened = m.w->services().platform->openedLinks();
  return !opened.empty() && opened.back() == link;
}

// Loads the promo file anew instead of asking the controller, so the click must have been written
// out before the event is sent. Any one clicked entry is enough.
bool aGameClickedOnDisk(MenuWorld& m) {
  PromoFile file(m.w.log());
  for (auto& entry : file.load(PromoDataController::Instance->path()).promo.PromoListList)
    if (entry.isPromoClicked) return true;
  return false;
}

}  // namespace

// Every row gets a world of its own, so purchases, selected levels and opened popups from one row
// cannot help or hinder the next.
TEST(MenuAnalytics, EachControlSendsItsEventAfterItsOwnWork) {
  // Enough of both currencies for the rows that buy or upgrade something, so those presses are not
  // stopped by the price.
  auto rich = [](PlayerDataSerializeable& p) {
    p.PlayerGold = 100000;
    p.PlayerCash = 100000;
  };
  // Names and parameter keys are compared letter for letter, so the spellings here must match what
  // the game sends. Ids in events count from 1 while the profile lists count from 0: buying
  // environment 2 is checked at envioronmentList.at(1), and CarId 1 at CarsList.at(0). A row whose
  // effect just returns true, such as the leaderboard, checks only the name and parameters.
  const Row rows[] = {
      {"play", {}, {}, kMain + "Play", {{"MainMenuPlay", {}}},
       [](MenuWorld& m) { return m.ui.screen() == MenuNames::MODE_SELCT_MENU; }},
      {"rate", {}, {}, kMain + "Rate", {{"Rate Us", {}}}, [](MenuWorld& m) { return lastLinkIs(m, MConstants::RATE_US); }},
      {"more games", {}, {}, kMain + "MoreGames", {{"More Games", {}}},
       [](MenuWorld& m) { return lastLinkIs(m, m.settings.links.developerPage); }},
      {"social page", {}, {}, kMain + "Social", {{"FB", {}}},
       [](MenuWorld& m) { return lastLinkIs(m, m.settings.links.socialPage); }},
      {"share", {}, {}, kMain + "Share", {{"Share", {}}},
       [](MenuWorld& m) { return !m.w->services().platform->javaCalls().empty(); }},
      {"leaderboard", {}, {}, kMain + "Leaderboard", {{"Leaderboard", {}}}, [](MenuWorld&) { return true; }},
      {"free gold", {}, {}, "MenuCanvas/TopBar/FreeGold", {{"FreeGold", {{"position", "MainMenu"}}}},
       [](MenuWorld& m) { return m.ui.popup() == SubMenuNames::FREE_GOLD_POPUP; }},
      {"settings opened", [](PlayerDataSerializeable& p) { p.SelectedControl = 2; }, {}, kMain + "Settings",
       {{"ChangeController", {{"ControllerType", "Steering"}}}},
       [](MenuWorld& m) { return m.profile().SelectedControl == 2; }},
      {"controls chosen", {}, {kMain + "Settings"}, "PopupCanvas/Settings/Frame/Card/Tilt",
       {{"ChangeController", {{"ControllerType", "Tilt"}}}},
       [](MenuWorld& m) { return m.profile().SelectedControl == 1; }},
      {"mode chosen", {}, {kMain + "Play"}, "MenuCanvas/ModeSelection/Career", {{"SelectMode", {{"GameMode", "2"}}}},
       [](MenuWorld&) { return MConstants::CurrentGameMode == GAME_MODES::LEVEL; }},
      {"career level chosen", {}, {kMain + "Play", "MenuCanvas/ModeSelection/Career"},
       kGrid + "CareerGrid/Level01/Current", {{"level_start", {{"level_index", "1"}}}},
       // The grid sends it first, then opens the showroom on the next frame.
       [](MenuWorld&) { return MConstants::CurrentLevelNumber == 1; }},
      {"mega level chosen", [](PlayerDataSerializeable& p) { p.LastUnlockedLevel = 5; },
       {kMain + "Play", "MenuCanvas/ModeSelection/MegaRamp"}, kGrid + "MegaGrid/Level01/Current",
       {{"level_start_r", {{"level_index", "1"}}}},
       [](MenuWorld&) { return MConstants::CurrentGameMode == GAME_MODES::MEGA && MConstants::CurrentLevelNumber == 1; }},
      {"open environment", {}, {kMain + "Play", "MenuCanvas/ModeSelection/Career"}, kGrid + "Env1",
       {{"SelectEnviroment", {{"Enviroment", "1"}}}}, [](MenuWorld& m) { return m.ui.popup() == SubMenuNames::LOADING; }},
      {"environment bought", rich, {kMain + "Play", "MenuCanvas/ModeSelection/Career", kGrid + "Env2"},
       "PopupCanvas/EnvUnlock/Frame/Card/Confirm",
       {{"SelectEnviroment", {{"Enviroment", "2"}}}, {"UnlockEnviroment", {{"Enviroment", "2"}}}},
       [](MenuWorld& m) { return !m.saved().envioronmentList.at(1).isLocked; }},
      {"vehicle bought", rich, {kMain + "Play", "MenuCanvas/ModeSelection/FreeDrive", kVehicle + "Next", kVehicle + "Buy"},
       "PopupCanvas/CarUnlock/Frame/Card/Confirm", {{"Unlock", {{"CarId", "2"}}}},
       [](MenuWorld& m) { return !m.saved().CarsList.at(1).isLocked; }},
      {"vehicle upgraded", rich, {kMain + "Play", "MenuCanvas/ModeSelection/FreeDrive", kVehicle + "Upgrade"},
       "PopupCanvas/CarUpgrade/Frame/Card/Confirm", {{"Upgrade", {{"CarId", "1"}}}},
       [](MenuWorld& m) { return m.saved().CarsList.at(0).UpgradeLevel == 1; }},
      {"promoted game", {}, {}, kMain + "PromoButton", {{"PromoClicked", {}}}, aGameClickedOnDisk},
      {"garage free gold", {}, {kMain + "Play", "MenuCanvas/ModeSelection/FreeDrive"}, kVehicle + "FreeGold",
       {{"ShowRewardedAdd", {{"Positon", "Garage"}}}}, [](MenuWorld& m) { return m.ui.popup() == SubMenuNames::NO_VIDEO_POPUP; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MenuWorld m;
    m.boot();
    // Must come before the menus are entered, since screens such as the level grid depend on the
    // profile: the mega row needs its unlocked levels there already.
    if (row.prepare) row.prepare(m.profile());
    m.enterMenus();
    // These presses send events too, for example Career sends SelectMode. The observer is added
    // only afterwards, so they stay out of the recorded list.
    for (const std::string& step : row.path) ASSERT_TRUE(m.press(step)) << step;
    std::vector<Sent> got;
    kv::AnalyticsService& service = *m.w->services().analytics;
    // The effect is evaluated inside the callback, at the moment of delivery. Checking it after
    // the press would also accept an event sent ahead of its own work. The callback holds
    // references to got, row and m, so it is removed while all three still exist.
    const int token = service.addObserver(
        [&](const kv::AnalyticsEvent& e) { got.push_back({e.name, e.params, row.effect(m)}); });
    ASSERT_TRUE(m.press(row.control));
    service.removeObserver(token);
    std::vector<Sent> expected;
    // Each expected event carries true for its effect. Buying environment 2 thus expects
    // SelectEnviroment and then UnlockEnviroment, with the unlock already saved when the first of
    // them arrives.
    for (const auto& [name, params] : row.events) expected.push_back({name, params, true});
    // Comparing whole lists also fails on an extra event, a missing one or a changed order.
    EXPECT_EQ(got, expected);
  }
}
