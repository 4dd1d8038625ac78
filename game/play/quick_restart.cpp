/*
 * Adds up real time while the reset action is held and reloads the environment scene once the hold
 * reaches kHoldSeconds. Letting go drops the hold to zero, and done_ keeps a key that is still
 * down from restarting twice.
 */
#include "game/play/quick_restart.h"

#include "game/analytics/engine_analytics_script.h"
#include "game/play/game_over_menu_manager.h"
#include "game/play/pause_menu_manager.h"
#include "game/state/mconstants.h"

void QuickRestart::Update() {
  const kv::Input& in = engine().input();
  // Real time: the hold counts the same in a ramp's slow motion.
  held_ = in.actionHeld(kv::Action::Reset) && !done_ ? held_ + engine().time().unscaledDeltaTime : 0.0f;
  // A hold completed under a dialog keeps its value, so the restart follows once the dialog is
  // gone if the key is still down.
  if (held_ >= kHoldSeconds && !done_ && !actionStoppedByDialog(engine())) Restart();
}

void QuickRestart::Restart() {
  done_ = true;
  engine().time().timeScale = 1;
  loadEnvironmentScene(engine());
  if (EngineAnalyticsScript::instance)
    EngineAnalyticsScript::instance->AddEngineEvent(
        MConstants::CurrentGameMode == GAME_MODES::MEGA ? "level_start_r" : "level_start",
        {{"level_index", std::to_string(MConstants::CurrentLevelNumber)}});
}
