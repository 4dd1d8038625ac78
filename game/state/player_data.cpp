/*
 * Builds a new profile from the designer's defaults and keeps the length and indexing of the star
 * list in step with the number of levels.
 */
#include "game/state/player_data.h"

#include <algorithm>

PlayerDataSerializeable makeNewProfile(const PlayerDataDefaults& defaults) {
  PlayerDataSerializeable profile;
  profile.PlayerCash = defaults.PlayerCash;
  profile.PlayerGold = defaults.PlayerGold;
  profile.CarsList.clear();
  // A negative TotalLevels gives an empty list here; cast directly, it would become a huge size.
  profile.StarsList.assign(static_cast<std::size_t>(std::max(0, defaults.TotalLevels)), 0);
  for (const DataContainerCar& c : defaults.CarsList) {
    profile.CarsList.push_back({c.ID, c.UnlockPrice, c.UpgradePrice, c.UpgradeLevel, c.Speed, c.Acceleration,
                                c.Control, c.N2O, c.isLocked, c.isFullyUpgraded});
  }
  profile.envioronmentList.clear();
  for (const PlayerEnvironmentDefaultData& e : defaults.envioronmentList)
    profile.envioronmentList.push_back({e.ID, e.UnlockPrice, e.isLocked});
  return profile;
}

void extendStars(PlayerDataSerializeable& profile, int totalLevels) {
  while (static_cast<long long>(profile.StarsList.size()) < totalLevels) profile.StarsList.push_back(0);
}

std::size_t starsIndex(bool mega, int level, int totalLevels) {
  // With 15 career levels, career level 2 gives index 1 and mega level 2 gives 15 + 2 - 1 = 16.
  const long long index = (mega ? static_cast<long long>(std::max(0, totalLevels)) : 0) + level - 1;
  return static_cast<std::size_t>(std::max(0LL, index));
}

std::int32_t starsOf(const PlayerDataSerializeable& profile, bool mega, int level, int totalLevels) {
  // starsIndex clamps career level 0 to index 0, so without this check it would report level 1's
  // stars.
  if (level < 1) return 0;
  const std::size_t i = starsIndex(mega, level, totalLevels);
  return i < profile.StarsList.size() ? profile.StarsList[i] : 0;
}
