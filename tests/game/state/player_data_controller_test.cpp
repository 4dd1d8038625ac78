// The profile store component: first run, reload, extension of the stars
// list and a damaged file kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/state/profile_file.h"
#include "tests/support/game_fixtures.h"

namespace {

// No Save() is called here: the file must come from making the store, as Instance and the defaults
// do.
TEST(PlayerDataController, FirstRunTakesTheDefaultsAndSavesAtOnce) {
  kv::test::TestWorld w;
  auto& store = kv::test::makeProfileStore(w);
  ASSERT_TRUE(PlayerDataController::Instance);
  EXPECT_EQ(PlayerDataController::Instance.get(), &store);
  EXPECT_EQ(store.playerData.PlayerGold, 100);
  EXPECT_EQ(store.playerData.PlayerCash, 100);
  EXPECT_EQ(store.playerData.StarsList.size(), 15u);
  EXPECT_EQ(store.playerData.CarsList.size(), 5u);
  EXPECT_EQ(store.playerData.envioronmentList.size(), 3u);
  EXPECT_TRUE(std::filesystem::exists(w.dataDir().file("GameState.Gd")));
  EXPECT_TRUE(store.gameObject().dontDestroyOnLoad());
}

TEST(PlayerDataController, ReloadKeepsChangesAndExtendsStars) {
  kv::test::TestWorld w;
  {
    auto& store = kv::test::makeProfileStore(w);
    store.playerData.PlayerGold = 777;
    store.playerData.StarsList = {3, 2, 1};
    store.Save();
    // The first store is destroyed and a frame run before the second is made, so what `again`
    // holds has to come from the file.
    w->destroy(store.gameObject());
    w.frames(1);
  }
  auto& again = kv::test::makeProfileStore(w);
  EXPECT_EQ(again.playerData.PlayerGold, 777);
  // Three stars were saved and 15 are expected: indexes 0 to 2 keep 3, 2, 1, and 3 to 14 are
  // filled with zeros.
  ASSERT_EQ(again.playerData.StarsList.size(), 15u);
  EXPECT_EQ(again.playerData.StarsList[0], 3);
  EXPECT_EQ(again.playerData.StarsList[2], 1);
  EXPECT_EQ(again.playerData.StarsList[14], 0);
}

TEST(PlayerDataController, DamagedFileIsKeptAsideAndANewProfileMade) {
  kv::test::TestWorld w;
  {
    std::ofstream f(w.dataDir().file("GameState.Gd"), std::ios::binary);
    f << "not a profile";
  }
  auto& store = kv::test::makeProfileStore(w);
  EXPECT_EQ(store.playerData.PlayerGold, 100);
  int aside = 0;
  // rfind(prefix, 0) == 0 tests that the name starts with the prefix. The rest of the name varies,
  // so matching files are counted, not looked up.
  for (auto& e : std::filesystem::directory_iterator(w.dataDir().path()))
    if (e.path().filename().string().rfind("GameState.Gd.unreadable-", 0) == 0) ++aside;
  EXPECT_EQ(aside, 1);
  EXPECT_TRUE(w.logs().contains("GameState.Gd"));
}

TEST(PlayerDataController, BackgroundSavesLandWithTheLastStateAndReportFailures) {
  kv::test::TestWorld w(1234, /*backgroundSaves=*/true);
  auto& store = kv::test::makeProfileStore(w);
  // Saves are queued faster than they need to land; only the last state, 20, has to be in the file
  // once the writer is done.
  for (int gold = 1; gold <= 20; ++gold) {
    store.playerData.PlayerGold = gold;
    store.Save();
  }
  EXPECT_TRUE(store.lastSaveSucceeded());  // waits for the writer
  // A separate ProfileFile reads the disk, so the store's own copy in memory cannot hide a lost
  // save.
  ProfileFile file(w.log());
  EXPECT_EQ(file.load(w.dataDir().file("GameState.Gd")).profile.PlayerGold, 20);

  // A directory where the file belongs: the rename fails and says so.
  std::filesystem::remove(w.dataDir().file("GameState.Gd"));
  // create_directories makes both levels, so GameState.Gd itself becomes a directory that is not
  // empty.
  std::filesystem::create_directories(w.dataDir().file("GameState.Gd") + "/inside");
  store.Save();
  EXPECT_FALSE(store.lastSaveSucceeded());
  EXPECT_TRUE(w.logs().contains("cannot save"));
}

}  // namespace
