#pragma once
// Every analytics event name the game sends, as its senders spell them
// ("Enviroment", "Positon" and the spaces included). The collector takes
// these names and no others.
#include <array>
#include <string_view>

namespace analytics {

inline constexpr std::array<std::string_view, 28> kEventNames = {
    "MainMenuPlay",     "Rate Us",          "More Games",     "FB",          "Share",
    "Leaderboard",      "FreeGold",         "PromoClicked",   "SelectMode",  "SelectEnviroment",
    "UnlockEnviroment", "level_start",      "level_start_r",  "level_complete", "level_complete_r",
    "level_fail",       "level_fail_r",     "LevelEnd",       "GameOverExit", "PauseResume",
    "PauseExit",        "PauseRetry",       "ChangeController", "Upgrade",   "Unlock",
    "ShowRewardedAdd",  "Ads_Analysis",     "Mini_Events",
};

}  // namespace analytics
