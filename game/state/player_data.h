#pragma once
// The player profile as it is kept in memory and in GameState.Gd, and the
// designer's default data a new profile is made from.
#include <cstddef>
#include <cstdint>
#include <vector>

struct PlayerCar {
  std::int32_t ID = 0;
  std::int32_t UnlockPrice = 0;   // gold
  std::int32_t UpgradePrice = 0;  // cash, the same for every upgrade
  std::int32_t UpgradeLevel = 0;
  float Speed = 0;
  float Acceleration = 0;
  float Control = 0;
  float N2O = 0;
  bool isLocked = false;
  bool isFullyUpgraded = false;

  bool operator==(const PlayerCar&) const = default;
};

struct PlayerEnvironment {
  std::int32_t ID = 0;
  std::int32_t UnlockPrice = 0;  // gold
  bool isLocked = false;

  bool operator==(const PlayerEnvironment&) const = default;
};

// The persisted profile. Fields are saved by these names in this order.
struct PlayerDataSerializeable {
  std::int32_t PlayerGold = 10000;
  std::int32_t PlayerCash = 100000;
  std::int32_t Rank = 1;
  std::int32_t xpoints = 0;
  std::vector<PlayerCar> CarsList;
  std::vector<std::int32_t> StarsList;  // entry n - 1: stars of level n
  std::vector<PlayerEnvironment> envioronmentList;
  std::int32_t CurrentSelectedVehicle = 1;
  std::int32_t CurrentMode = 1;
  std::int32_t CurrentEnvironment = 1;
  std::int32_t SelectedControl = 0;
  bool isSoundOn = true;
  bool isPromoClicked = false;
  std::int32_t currentSelectLevel = 1;
  bool isRateUSDone = false;
  bool isNotFirstTime = false;
  bool isRemoveAds = false;
  std::int32_t LastUnlockedLevel = 1;
  std::int32_t LastUnlockedRaceModeLevel = 1;
  std::int32_t currentSelectRaceModeLevel = 1;
  float BestTime = 500000.0f;

  bool operator==(const PlayerDataSerializeable&) const = default;
};

// Designer data for one vehicle: the same fields as PlayerCar.
struct DataContainerCar {
  std::int32_t ID = 0;
  std::int32_t UnlockPrice = 0;
  std::int32_t UpgradePrice = 0;
  std::int32_t UpgradeLevel = 0;
  float Speed = 0;
  float Acceleration = 0;
  float Control = 0;
  float N2O = 0;
  bool isLocked = false;
  bool isFullyUpgraded = false;

  bool operator==(const DataContainerCar&) const = default;
};

struct PlayerEnvironmentDefaultData {
  std::int32_t ID = 0;
  std::int32_t UnlockPrice = 0;
  bool isLocked = false;

  bool operator==(const PlayerEnvironmentDefaultData&) const = default;
};

// The designer's defaults for a new profile (the values of the scene's
// `PlayerData` component, see player_data_controller.h).
struct PlayerDataDefaults {
  std::int32_t PlayerGold = 100;
  std::int32_t PlayerCash = 100;
  std::int32_t CurrentPlayerLevel = 1;
  std::int32_t CurrentMode = 1;
  std::int32_t TotalLevels = 15;
  std::vector<DataContainerCar> CarsList;
  std::vector<PlayerEnvironmentDefaultData> envioronmentList;

  bool operator==(const PlayerDataDefaults&) const = default;
};

// A new profile from the defaults: a fresh record with the defaults' gold and
// cash, TotalLevels zero stars, and one entry per default vehicle and
// environment, every field copied.
PlayerDataSerializeable makeNewProfile(const PlayerDataDefaults& defaults);

// Appends zero stars until the profile has totalLevels entries. A longer list
// is left as it is; vehicles and environments are never touched.
void extendStars(PlayerDataSerializeable& profile, int totalLevels);

// Where a level's stars live in StarsList: career level n at n - 1, and mega
// level n after the totalLevels career entries, at totalLevels + n - 1 (the
// list grows to hold them when one is won; older files hold career stars only).
std::size_t starsIndex(bool mega, int level, int totalLevels);
// The stars recorded for a level; 0 when the list holds no entry for it.
std::int32_t starsOf(const PlayerDataSerializeable& profile, bool mega, int level, int totalLevels);
