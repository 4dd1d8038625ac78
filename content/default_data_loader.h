#pragma once
// The designer's defaults for a new profile, read from content/data:
//   default_profile.json  PlayerGold, PlayerCash, CurrentPlayerLevel, CurrentMode, TotalLevels
//   vehicles.json         {"vehicles": [...]}, one object per vehicle in showroom order with
//                         the ten PlayerCar fields; entry n has ID n
//   environments.json     {"environments": [...]}, ID, UnlockPrice, isLocked; entry n has ID n
// Vehicle figures use the showroom's scale, where a full bar is Speed 220,
// Acceleration 50, Control 100 and N2O 100 (five upgrades multiply a figure
// by about 1.61). Prices are in gold (UnlockPrice) and cash (UpgradePrice).
//
// Every field must be present with the right type and range; a field the
// loader does not know is an error too, so a typo never goes unnoticed.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/player_data.h"

// Names the file, the entry and what is wrong.
class DefaultDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the three files from a content folder (see content_dir.h).
PlayerDataDefaults loadDefaultPlayerData(const std::string& dir);

// The same for one file's text; file names the file in messages.
void parseDefaultProfile(std::string_view text, const std::string& file, PlayerDataDefaults& out);
std::vector<DataContainerCar> parseVehicles(std::string_view text, const std::string& file);
std::vector<PlayerEnvironmentDefaultData> parseEnvironments(std::string_view text, const std::string& file);
