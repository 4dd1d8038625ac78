// Ghosts downloaded from the world board: kept only when their bytes are the
// file asked for (its SHA-256 is the id) and the replay reader takes them; a
// kept file that no longer passes is removed when read; the ghost chosen to
// race per level is kept in the preferences.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/files.h"
#include "engine/services/prefs.h"
#include "engine/services/sha256.h"
#include "game/replay/world_ghosts.h"
#include "tests/support/test_world.h"

using namespace replay;

namespace {

// Builds a minimal winning replay to encode. The single input run lasts 3 steps, in agreement with
// header.steps, and there is one pose. clock and driven get the same time, so two replays made for
// one level differ only in that time.
Replay win(GAME_MODES mode, int level, float driven) {
  Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.mode = mode;
  r.header.level = level;
  r.header.outcome = Outcome::Won;
  r.header.clock = r.header.driven = driven;
  r.header.steps = 3;
  r.inputs = {{StepInput{}, 3}};
  r.poses = {Pose{}};
  return r;
}

}  // namespace

TEST(WorldGhosts, KeepsOnlyTheFileAskedForThatTheReaderTakes) {
  kv::test::TempDir dir;
  kv::Log log;
  WorldGhosts ghosts(dir.file("world-ghosts"), log);
  // Both encode complete replays of the same level; only the time differs, 41.5 against 40, so
  // their hashes differ while the reader takes either.
  const std::string good = encode(win(GAME_MODES::LEVEL, 3, 41.5f));
  const std::string other = encode(win(GAME_MODES::LEVEL, 3, 40.0f));
  std::string truncated = good.substr(0, good.size() - 9);
  // Each refused row breaks one condition: the first has readable bytes under the wrong hash, the
  // next two have a matching hash over bytes that do not read, the fourth has good bytes under a
  // malformed id. All rows share one folder, and the accepted row must stay last: its id is also
  // the first row's, which expects nothing cached under it.
  struct Case {
    const char* what;
    std::string id;
    std::string bytes;
    bool kept;
  } cases[] = {
      {"another file than the one asked for", kv::sha256Hex(good), other, false},
      {"a truncated file under its own hash", kv::sha256Hex(truncated), truncated, false},
      {"no replay at all under its own hash", kv::sha256Hex("<html>busy</html>"), "<html>busy</html>", false},
      {"a name that is no ghost id", "../replays/ghost-career-3", good, false},
      {"the verified file", kv::sha256Hex(good), good, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replay out;
    std::string error;
    EXPECT_EQ(ghosts.keep(c.id, c.bytes, out, error), c.kept) << error;
    EXPECT_EQ(error.empty(), c.kept);
    const std::string path = ghosts.path(c.id);
    // An empty path counts as not kept, so an id that gets no path needs no lookup on disk.
    EXPECT_EQ(!path.empty() && std::filesystem::exists(path), c.kept) << "kept on disk";
    EXPECT_EQ(ghosts.cached(c.id).has_value(), c.kept);
    if (c.kept) {
      EXPECT_EQ(out.header.driven, 41.5f);
    }
  }
  // Taken relative to world-ghosts, the "../replays/..." id would land in this sibling folder.
  EXPECT_FALSE(std::filesystem::exists(dir.file("replays"))) << "nothing written outside its folder";
}

TEST(WorldGhosts, AKeptFileThatNoLongerPassesIsRemovedWhenRead) {
  kv::test::TempDir dir;
  kv::Log log;
  WorldGhosts ghosts(dir.file("world-ghosts"), log);
  const std::string bytes = encode(win(GAME_MODES::MEGA, 2, 30));
  const std::string id = kv::sha256Hex(bytes);
  Replay out;
  std::string error;
  ASSERT_TRUE(ghosts.keep(id, bytes, out, error)) << error;
  std::string edited = bytes;
  // Flipping one bit keeps the length but changes the hash. The edited bytes are then written
  // straight to the path, bypassing the checks in keep().
  edited[edited.size() / 2] ^= 1;
  ASSERT_TRUE(kv::writeFileAtomically(ghosts.path(id), edited));
  // This read is what deletes the file, so it has to come before the check that the file is gone.
  EXPECT_FALSE(ghosts.cached(id));
  EXPECT_FALSE(std::filesystem::exists(ghosts.path(id)));
  EXPECT_FALSE(ghosts.cached(std::string(64, 'a'))) << "one never downloaded";
}

TEST(WorldGhosts, TheGhostChosenToRaceIsKeptPerLevelAndCanBeUndone) {
  kv::test::TempDir dir;
  kv::Log log;
  const std::string id = kv::sha256Hex("a ghost");
  {
    // The inner scope destroys this store before a second one opens the same file, so the choices
    // checked below come from disk and not from memory.
    kv::PreferenceStore prefs(dir.file("prefs.json"), log);
    chooseRaceGhost(prefs, GAME_MODES::LEVEL, 3, {id, "Ace"});
    // Same level number in the other mode, with an empty name: the two choices must not overwrite
    // each other.
    chooseRaceGhost(prefs, GAME_MODES::MEGA, 3, {id, ""});
  }
  kv::PreferenceStore prefs(dir.file("prefs.json"), log);
  ASSERT_TRUE(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 3));
  EXPECT_EQ(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 3)->id, id);
  EXPECT_EQ(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 3)->name, "Ace");
  EXPECT_FALSE(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 4));
  raceOwnGhost(prefs, GAME_MODES::LEVEL, 3);
  EXPECT_FALSE(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 3));
  EXPECT_TRUE(chosenRaceGhost(prefs, GAME_MODES::MEGA, 3)) << "the other mode's level keeps its choice";
  prefs.SetString("RaceGhost-career-5", "../../prefs");
  EXPECT_FALSE(chosenRaceGhost(prefs, GAME_MODES::LEVEL, 5)) << "an edited choice that is no ghost id";
}

TEST(WorldGhosts, OnlyAWinWithoutAReviveOnThatLevelIsRaced) {
  const ReplayHeader h = win(GAME_MODES::LEVEL, 3, 40).header;
  EXPECT_TRUE(racesOn(h, GAME_MODES::LEVEL, 3));
  EXPECT_FALSE(racesOn(h, GAME_MODES::LEVEL, 4));
  EXPECT_FALSE(racesOn(h, GAME_MODES::MEGA, 3));
  ReplayHeader lost = h;
  lost.outcome = Outcome::Lost;
  EXPECT_FALSE(racesOn(lost, GAME_MODES::LEVEL, 3));
  ReplayHeader revived = h;
  // The outcome is still Won here, so only the recorded decisions can rule this replay out.
  revived.decisions = {{Decision::Kind::ReviveOffered, 1}, {Decision::Kind::ReviveAccepted, 1}, {Decision::Kind::Revived, 2}};
  EXPECT_FALSE(racesOn(revived, GAME_MODES::LEVEL, 3));
}
