// The level scene's analytics events through the game's own sender to the
// engine's analytics service: the result screen, its controls and the pause
// menu, each with its parameters and after its own work.
#include <gtest/gtest.h>

#include "engine/services/analytics_service.h"
#include "engine/services/services.h"
#include "game/analytics/engine_analytics_script.h"
#include "game/state/profile_file.h"
#include "tests/content/level/level_run.h"

using level_test::LevelRun;

namespace {

using Params = std::map<std::string, std::string>;
// One event a row waits for. The order in the row is the order of arrival, and name and parameters
// must match exactly.
struct Expected {
  std::string name;
  Params params;
  // Called inside the observer while the event is being delivered. Checked after the action
  // instead, it would pass even if the event had been sent before the work was done.
  std::function<bool(LevelRun&)> effect;  // already true when the event arrives
};
struct Row {
  const char* what;
  GAME_MODES mode;
  int level;
  // Runs with the level entered, one frame done and the observer attached.
  std::function<void(LevelRun&)> act;
  std::vector<Expected> events;
};

// Reads the file from disk rather than the profile in memory, so an effect that uses it proves the
// save had happened by the time of the event.
PlayerDataSerializeable savedProfile(LevelRun& run) {
  ProfileFile file(run.world.log());
  return file.load(PlayerDataController::Instance->path()).profile;
}

// Waits for the screen because the observer is removed as soon as the action returns; events sent
// on the way to the screen would otherwise be missed.
void showResult(LevelRun& run, bool won) {
  if (won)
    run.hud()->GameComplete();
  else
    run.hud()->GameOver();
  run.until([&] { return run.resultShown(); }, 5);
}
GameOverMenuManager& resultScreen(LevelRun& run) {
  return *run.engine().findObjectOfType<GameOverMenuManager>(true);
}
// Activates the menu directly instead of pausing through the game, then hands it over for its
// control to be called.
PauseMenuManager& pauseMenu(LevelRun& run) {
  auto* pause = run.engine().findObjectOfType<PauseMenuManager>(true);
  pause->gameObject().SetActive(true);
  return *pause;
}
bool loading(LevelRun& run) { return run.hud()->loading->activeInHierarchy(); }

}  // namespace

TEST(LevelAnalytics, EachEndingAndControlSendsItsEventAfterItsOwnWork) {
  // The effects pin down the order. In "career win" level_complete must arrive while StarsList[0]
  // is still 0, and LevelEnd only once the saved profile has level 2 unlocked. An effect that just
  // returns true checks no order, only that the event arrives.
  const Row rows[] = {
      {"career win", GAME_MODES::LEVEL, 1, [](LevelRun& run) { showResult(run, true); },
       {{"level_complete", {{"level_index", "1"}}, [](LevelRun& run) { return run.profile().StarsList[0] == 0; }},
        {"LevelEnd", {{"Level", "1"}, {"WinOrLoose", "Won"}},
         [](LevelRun& run) { return savedProfile(run).LastUnlockedLevel == 2; }}}},
      {"career loss", GAME_MODES::LEVEL, 2, [](LevelRun& run) { showResult(run, false); },
       {{"level_fail", {{"level_index", "2"}}, [](LevelRun& run) { return run.resultShown(); }},
        {"LevelEnd", {{"Level", "2"}, {"WinOrLoose", "Lost"}},
         [](LevelRun& run) { return savedProfile(run).PlayerCash == run.profile().PlayerCash; }}}},
      {"mega win", GAME_MODES::MEGA, 3, [](LevelRun& run) { showResult(run, true); },
       {{"level_complete_r", {{"level_index", "3"}}, [](LevelRun&) { return true; }},
        {"LevelEnd", {{"Level", "3"}, {"WinOrLoose", "Won"}},
         [](LevelRun& run) { return savedProfile(run).LastUnlockedRaceModeLevel == 4; }}}},
      {"mega loss", GAME_MODES::MEGA, 1, [](LevelRun& run) { showResult(run, false); },
       {{"level_fail_r", {{"level_index", "1"}}, [](LevelRun&) { return true; }},
        {"LevelEnd", {{"Level", "1"}, {"WinOrLoose", "Lost"}}, [](LevelRun&) { return true; }}}},
      {"result retry", GAME_MODES::LEVEL, 1, [](LevelRun& run) { resultScreen(run).Retry(); },
       {{"level_start", {{"level_index", "1"}}, loading}}},
      {"result retry, mega", GAME_MODES::MEGA, 2, [](LevelRun& run) { resultScreen(run).Retry(); },
       {{"level_start_r", {{"level_index", "2"}}, loading}}},
      {"result continue", GAME_MODES::LEVEL, 1, [](LevelRun& run) { resultScreen(run).Continue(); },
       {{"GameOverExit", {}, loading}}},
      {"pause resume", GAME_MODES::LEVEL, 1, [](LevelRun& run) { pauseMenu(run).Resume(); },
       {{"PauseResume", {}, [](LevelRun& run) { return run.engine().time().timeScale == 1; }}}},
      {"pause exit", GAME_MODES::LEVEL, 1, [](LevelRun& run) { pauseMenu(run).Continue(); },
       {{"PauseExit", {}, [](LevelRun& run) { return loading(run); }}}},
      {"pause retry", GAME_MODES::FREE, 1, [](LevelRun& run) { pauseMenu(run).Retry(); },
       {{"PauseRetry", {}, [](LevelRun& run) { return loading(run); }}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LevelRun run;
    // The game's own sender in place of the recording one.
    run.analytics->gameObject().AddComponent<EngineAnalyticsScript>();
    run.enter(row.mode, row.level, false);
    run.frame();
    std::vector<std::pair<std::string, Params>> got;
    std::vector<bool> effects;
    const Expected* next = row.events.data();
    const Expected* end = next + row.events.size();
    kv::AnalyticsService& service = *run.engine().services().analytics;
    // Attached after the first frame, so events sent while the level is entered do not count. The
    // level_start of a retry row can therefore only come from the retry.
    const int token = service.addObserver([&](const kv::AnalyticsEvent& e) {
      got.emplace_back(e.name, e.params);
      // An event beyond the expected ones records false without touching `end`: three events in a
      // row of two give true, true, false, which differs from the two trues expected.
      effects.push_back(next != end && next->effect(run));
      if (next != end) ++next;
    });
    row.act(run);
    // The observer refers to locals that are destroyed before `run`, so it must be gone before the
    // engine shuts down.
    service.removeObserver(token);
    std::vector<std::pair<std::string, Params>> expected;
    for (const Expected& e : row.events) expected.emplace_back(e.name, e.params);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(effects, std::vector<bool>(row.events.size(), true));
  }
}
