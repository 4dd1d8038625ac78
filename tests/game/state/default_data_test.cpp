// The shipped default data and its loader: the economy it sets up, and
// malformed files named with their entry and what is wrong.
#include <gtest/gtest.h>

#include <cmath>

#include "content/default_data_loader.h"

namespace {

TEST(DefaultData, ShippedDataSetsUpTheEconomy) {
  // Reads the real content files and not a copy made for the test, so a change to prices or
  // vehicle figures there is checked against the limits below.
  const PlayerDataDefaults d = loadDefaultPlayerData(KORVATH_CONTENT_DIR);
  EXPECT_EQ(d.PlayerGold, 100);
  EXPECT_EQ(d.PlayerCash, 100);
  EXPECT_EQ(d.TotalLevels, 15);
  ASSERT_EQ(d.CarsList.size(), 5u);
  ASSERT_EQ(d.envioronmentList.size(), 3u);

  // A win pays 100-149 gold; every attempt pays 500-999 cash.
  const auto& first = d.CarsList[0];
  EXPECT_FALSE(first.isLocked);
  EXPECT_EQ(first.UnlockPrice, 0);
  const auto& firstPaid = d.CarsList[1];
  EXPECT_TRUE(firstPaid.isLocked);
  // 100 + 6 * 149 = 994, so six wins at the highest pay are still too few. Together with the next
  // line, which allows 100 + 8 * 125 = 1100, the price has to lie between 995 and 1100.
  EXPECT_GT(firstPaid.UnlockPrice, d.PlayerGold + 6 * 149);  // not before the seventh win
  EXPECT_LE(firstPaid.UnlockPrice, d.PlayerGold + 8 * 125);  // about eight average wins
  for (std::size_t i = 0; i < d.CarsList.size(); ++i) {
    const auto& c = d.CarsList[i];
    SCOPED_TRACE(i);
    if (i > 0) {
      // Strictly rising, so two vehicles at the same price fail as well.
      EXPECT_GT(c.UnlockPrice, d.CarsList[i - 1].UnlockPrice);
    }
    EXPECT_LE(c.UpgradePrice, 4 * 750);  // an upgrade every four average attempts at most
    // Fully upgraded (five rises of 10 %), no figure passes the showroom's full bar.
    const float rise = std::pow(1.1f, 5.0f);
    EXPECT_LE(c.Speed * rise, 220.5f);
    EXPECT_LE(c.Acceleration * rise, 50.5f);
    EXPECT_LE(c.Control * rise, 100.5f);
    EXPECT_LE(c.N2O * rise, 100.5f);
  }
  EXPECT_FALSE(d.envioronmentList[0].isLocked);
  EXPECT_TRUE(d.envioronmentList[1].isLocked);
  EXPECT_TRUE(d.envioronmentList[2].isLocked);
  EXPECT_GT(d.envioronmentList[2].UnlockPrice, d.envioronmentList[1].UnlockPrice);
}

TEST(DefaultData, MalformedFilesNameTheFileTheEntryAndTheFault) {
  // The fields of a good vehicle without its ID and braces, so each case adds its own start and
  // end. Some cut it short: starting at "Acceleration" drops UnlockPrice, and that missing field
  // is reported although Speed holds a text as well.
  const std::string car =
      R"("UnlockPrice": 0, "UpgradePrice": 1, "UpgradeLevel": 0, "Speed": 1, "Acceleration": 1,
         "Control": 1, "N2O": 1, "isLocked": false, "isFullyUpgraded": false)";
  struct Case {
    const char* kind;
    std::string text;
    // Only a part of the full message, so a case can leave its end open, as with the upper limit
    // after "expected 0 to". Entries are counted from 1 in these texts, and a vehicle's ID must
    // equal its place in the list.
    const char* message;
  };
  const Case cases[] = {
      {"profile", "{", "d.json: not valid JSON"},
      {"profile", R"({"PlayerGold": 1, "PlayerCash": 1, "CurrentPlayerLevel": 1, "CurrentMode": 1})",
       "d.json: missing field 'TotalLevels'"},
      {"profile", R"({"PlayerGold": -1, "PlayerCash": 1, "CurrentPlayerLevel": 1, "CurrentMode": 1, "TotalLevels": 1})",
       "d.json: 'PlayerGold' is -1, expected 0 to"},
      {"profile",
       R"({"PlayerGold": 1, "PlayerCash": 1, "CurrentPlayerLevel": 1, "CurrentMode": 1, "TotalLevels": 1, "Gold": 2})",
       "d.json: unknown field 'Gold'"},
      {"vehicles", R"({"vehicles": []})", "d.json: 'vehicles' is empty"},
      {"vehicles", R"({"vehicles": [{"ID": 1, )" + car + R"(}, {"ID": 3, )" + car + "}]}",
       "d.json: vehicle 2: 'ID' is 3, expected 2"},
      {"vehicles", R"({"vehicles": [{"ID": 1, "Speed": "fast", )" + car.substr(car.find("\"Acceleration")) + "}]}",
       "d.json: vehicle 1: missing field 'UnlockPrice'"},
      {"vehicles", R"({"vehicles": [{"ID": 1, )" + car + R"(, "Sped": 1}]})", "d.json: vehicle 1: unknown field 'Sped'"},
      {"vehicles", R"({"vehicles": [{"ID": 1.5, )" + car + "}]}", "d.json: vehicle 1: 'ID' must be a whole number"},
      {"vehicles", R"({"vehicles": [{"ID": 1, "isLocked": 0, )" + car.substr(0, car.find(", \"isLocked")) +
                       R"(, "isFullyUpgraded": false}]})",
       "d.json: vehicle 1: 'isLocked' must be true or false"},
      {"environments", R"({"environments": [{"ID": 1, "UnlockPrice": 0}]})",
       "d.json: environment 1: missing field 'isLocked'"},
      {"environments", R"({"environments": {}})", "d.json: 'environments' must be an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // Made a std::string so that == compares the text; on two char pointers it would compare
      // addresses.
      const std::string kind = c.kind;
      if (kind == "profile") {
        PlayerDataDefaults d;
        parseDefaultProfile(c.text, "d.json", d);
      } else if (kind == "vehicles") {
        parseVehicles(c.text, "d.json");
      } else {
        // Takes any kind that is not one of the two above, so a misspelt kind in the table would
        // end up here.
        parseEnvironments(c.text, "d.json");
      }
      // Reached only when the parser takes the text without throwing. An exception of another type
      // is not caught below and fails the test too.
      ADD_FAILURE() << "accepted";
    } catch (const DefaultDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A folder that does not exist is reported with the same error type as a malformed file, so a
  // caller needs only one handler.
  EXPECT_THROW(loadDefaultPlayerData("/nonexistent-dir"), DefaultDataError);
}

}  // namespace
