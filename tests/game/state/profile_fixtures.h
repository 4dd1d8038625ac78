/*
 * Builds the two fixed profiles that the save-file tests encode, damage and compare, as a new
 * value on each call that a test may edit. RefusesDamagedBytes searches typicalProfile's encoded
 * bytes for ids and list sizes, so changing its lists breaks those patterns.
 */
#pragma once
// Profiles for the save-file tests.
#include "game/state/player_data.h"

namespace profile_test {

// Five vehicles, fifteen levels, three environments, as a new player has them.
inline PlayerDataSerializeable typicalProfile() {
  PlayerDataSerializeable p;
  p.PlayerGold = 100;
  p.PlayerCash = 100;
  for (int i = 1; i <= 5; ++i)
    p.CarsList.push_back({i, i == 1 ? 0 : 1000 * i, 1500 + 500 * i, 0, 120.0f + i, 22.5f, 55.25f, 40.125f, i > 1, false});
  p.StarsList.assign(15, 0);
  p.envioronmentList = {{1, 0, false}, {2, 1500, true}, {3, 3000, true}};
  return p;
}

// Every field away from its initial value.
inline PlayerDataSerializeable everyFieldSet() {
  PlayerDataSerializeable p;
  p.PlayerGold = -5;
  p.PlayerCash = 2147483647;
  p.Rank = 9;
  p.xpoints = 123456;
  // The second car holds float edge cases: the smallest subnormal, the largest finite value, and a
  // negative zero, which equals 0.0f and so shows its sign only when bytes are compared.
  p.CarsList = {{7, 3000, 1200, 4, 0.1f, 24.2f, 60.5f, 36.3f, true, false},
                {8, -1, 0, 5, 1e-45f, 3.4028235e38f, -0.0f, 1.0f / 3.0f, false, true}};
  p.StarsList = {3, 2, 1, 0, -1, 2147483647};
  p.envioronmentList = {{1, 0, false}, {2, 1500, true}, {5, -20, true}};
  p.CurrentSelectedVehicle = 2;
  p.CurrentMode = 0;
  p.CurrentEnvironment = 3;
  p.SelectedControl = 2;
  p.isSoundOn = false;
  p.isPromoClicked = true;
  p.currentSelectLevel = 14;
  p.isRateUSDone = true;
  p.isNotFirstTime = true;
  p.isRemoveAds = true;
  p.LastUnlockedLevel = 15;
  p.LastUnlockedRaceModeLevel = 7;
  p.currentSelectRaceModeLevel = 6;
  p.BestTime = 12.75f;
  return p;
}

}  // namespace profile_test
