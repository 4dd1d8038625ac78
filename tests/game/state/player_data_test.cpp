// Making a new profile from the designer's defaults, and extending a loaded one.
#include <gtest/gtest.h>

#include "game/state/player_data.h"

namespace {

PlayerDataDefaults defaults() {
  PlayerDataDefaults d;
  d.CarsList = {{1, 0, 1500, 0, 120, 22, 55, 40, false, false}, {2, 1000, 2000, 5, 126.5f, 25, 57, 46, true, true}};
  d.envioronmentList = {{1, 0, false}, {2, 1500, true}, {3, 3000, true}};
  return d;
}

TEST(PlayerData, NewProfileTakesTheDefaults) {
  const PlayerDataSerializeable p = makeNewProfile(defaults());
  // The designer's currencies, not the record's 10000 and 100000.
  EXPECT_EQ(p.PlayerGold, 100);
  EXPECT_EQ(p.PlayerCash, 100);
  EXPECT_EQ(p.StarsList, std::vector<std::int32_t>(15, 0));
  ASSERT_EQ(p.CarsList.size(), 2u);
  // Every field copied, isFullyUpgraded included.
  EXPECT_EQ(p.CarsList[1], (PlayerCar{2, 1000, 2000, 5, 126.5f, 25, 57, 46, true, true}));
  EXPECT_EQ(p.envioronmentList,
            (std::vector<PlayerEnvironment>{{1, 0, false}, {2, 1500, true}, {3, 3000, true}}));
  // Everything else keeps the fresh record's values.
  PlayerDataSerializeable fresh;
  fresh.PlayerGold = p.PlayerGold;
  fresh.PlayerCash = p.PlayerCash;
  fresh.CarsList = p.CarsList;
  fresh.StarsList = p.StarsList;
  fresh.envioronmentList = p.envioronmentList;
  EXPECT_EQ(p, fresh);

  PlayerDataDefaults other = defaults();
  other.PlayerGold = 7;
  other.PlayerCash = 8;
  other.TotalLevels = 3;
  const PlayerDataSerializeable q = makeNewProfile(other);
  EXPECT_EQ(q.PlayerGold, 7);
  EXPECT_EQ(q.PlayerCash, 8);
  EXPECT_EQ(q.StarsList.size(), 3u);
}

TEST(PlayerData, ExtendStarsOnlyGrowsTheStarsList) {
  struct Case {
    std::vector<std::int32_t> stars;
    int totalLevels;
    std::vector<std::int32_t> expected;
  };
  std::vector<std::int32_t> fifteen(15, 0);
  fifteen[0] = 3;
  fifteen[14] = 2;
  std::vector<std::int32_t> twenty = fifteen;
  twenty.resize(20, 0);
  const Case cases[] = {
      {fifteen, 20, twenty},       // new levels: zeros at the end, the first 15 unchanged
      {twenty, 15, twenty},        // a longer list keeps all its entries
      {fifteen, 15, fifteen},
      {{}, 2, {0, 0}},
  };
  for (const Case& c : cases) {
    PlayerDataSerializeable p = makeNewProfile(defaults());
    p.StarsList = c.stars;
    extendStars(p, c.totalLevels);
    EXPECT_EQ(p.StarsList, c.expected);
  }
}

}  // namespace
