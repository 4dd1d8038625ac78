// The replays folder: the level's best attempt kept as its ghost, the last
// attempts kept and older ones removed, an unreadable ghost kept aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/services/files.h"
#include "game/replay/replay_library.h"
#include "tests/support/test_world.h"

using namespace replay;

namespace {

Replay attempt(Outcome outcome, float clock, float health = 100, bool survival = false, int level = 2) {
  Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.level = level;
  r.header.outcome = outcome;
  r.header.clock = r.header.driven = clock;
  r.header.health = health;
  r.header.survival = survival;
  r.header.steps = 3;
  r.inputs = {{StepInput{}, 3}};
  r.poses = {Pose{}};
  return r;
}

// A win whose clock started again at a revive after `before` seconds.
Replay revived(float clock, float before) {
  Replay r = attempt(Outcome::Won, clock);
  r.header.driven = before + clock;
  r.header.decisions = {{Decision::Kind::ReviveOffered, 1}, {Decision::Kind::ReviveAccepted, 1}, {Decision::Kind::Revived, 2}};
  return r;
}

}  // namespace

TEST(ReplayLibrary, BetterIsTheFasterWinOrTheHealthierSurvival) {
  struct Case {
    Replay a, b;
    bool aBetter;
  } cases[] = {
      {attempt(Outcome::Won, 30), attempt(Outcome::Won, 31), true},
      {attempt(Outcome::Won, 31), attempt(Outcome::Won, 30), false},
      {attempt(Outcome::Won, 30), attempt(Outcome::Won, 30), false},  // a tie keeps the old one
      {attempt(Outcome::Won, 90), attempt(Outcome::Lost, 10), true},
      {attempt(Outcome::Lost, 10), attempt(Outcome::Won, 90), false},
      {attempt(Outcome::Lost, 10), attempt(Outcome::Lost, 20), false},
      {attempt(Outcome::Won, 60, 80, true), attempt(Outcome::Won, 60, 50, true), true},
      {attempt(Outcome::Won, 60, 50, true), attempt(Outcome::Won, 30, 80, true), false},
      {attempt(Outcome::Won, 30, 50, true), attempt(Outcome::Won, 40, 50, true), true},
      // A revived win is no best, however short its last clock; an honest win replaces it.
      {revived(2, 29), attempt(Outcome::Won, 40), false},
      {attempt(Outcome::Won, 40), revived(2, 29), true},
      {revived(2, 29), attempt(Outcome::Lost, 10), false},
      {revived(2, 29), Replay{}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(better(cases[i].a.header, cases[i].b.header), cases[i].aBetter) << i;
}

// Written at once, or by a writer thread as in the game: the folder reads the same.
class ReplayLibraryWrites : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(AtOnceOrQueued, ReplayLibraryWrites, testing::Bool());

TEST_P(ReplayLibraryWrites, KeepsTheBestAsGhostAndTheLastTwentyAttempts) {
  kv::test::TempDir dir;
  kv::Log log;
  log.setStderr(false);
  kv::SaveQueue queue(GetParam());
  ReplayLibrary library(dir.file("replays"), log, &queue);

  EXPECT_FALSE(library.save(attempt(Outcome::Lost, 12)).newBest);  // a loss is nobody's ghost
  EXPECT_FALSE(library.ghost(GAME_MODES::LEVEL, 2));
  EXPECT_TRUE(library.save(attempt(Outcome::Won, 40)).newBest);
  EXPECT_FALSE(library.save(attempt(Outcome::Won, 45)).newBest);
  EXPECT_TRUE(library.save(attempt(Outcome::Won, 38)).newBest);
  ASSERT_TRUE(library.ghost(GAME_MODES::LEVEL, 2));
  EXPECT_EQ(library.ghost(GAME_MODES::LEVEL, 2)->header.clock, 38);
  EXPECT_TRUE(library.save(attempt(Outcome::Won, 50, 100, false, 3)).newBest);  // each level its own

  for (int i = 0; i < 25; ++i) library.save(attempt(Outcome::Won, 60 + static_cast<float>(i)));
  // Restarts at the start (R held): nothing kept, the driven attempts stay.
  for (int i = 0; i < 25; ++i) EXPECT_TRUE(library.save(attempt(Outcome::Unfinished, 0.4f * i / 5)).attemptPath.empty());
  const std::vector<std::string> kept = library.attempts();
  ASSERT_EQ(kept.size(), kAttemptsKept);
  EXPECT_EQ(std::filesystem::path(kept.front()).filename(), "attempt-000011.kvr");
  EXPECT_EQ(std::filesystem::path(kept.back()).filename(), "attempt-000030.kvr");
  // Ghosts are not attempts: pruning leaves them.
  EXPECT_EQ(library.ghost(GAME_MODES::LEVEL, 2)->header.clock, 38);
  const std::vector<ReplayHeader> bests = library.bests();
  ASSERT_EQ(bests.size(), 2u);
  EXPECT_EQ(bests[0].level, 2);
  EXPECT_EQ(bests[1].level, 3);
  // One left after a real drive is kept.
  EXPECT_FALSE(library.save(attempt(Outcome::Unfinished, 12)).attemptPath.empty());
  EXPECT_EQ(std::filesystem::path(library.attempts().back()).filename(), "attempt-000031.kvr");
}

TEST(ReplayLibrary, AnUnreadableGhostIsKeptAsideAndReplaced) {
  const struct {
    const char* what;
    std::function<void(const std::string&)> put;
  } cases[] = {
      {"a file cut short", [](const std::string& p) { ASSERT_TRUE(kv::writeFileAtomically(p, "KVRP\1\0 cut short")); }},
      {"a directory", [](const std::string& p) { std::filesystem::create_directories(p + "/inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kv::test::TempDir dir;
    kv::Log log;
    log.setStderr(false);
    kv::LogCapture errors(log, kv::LogLevel::Error);
    ReplayLibrary library(dir.file("replays"), log);
    ASSERT_TRUE(kv::makeDirectories(library.dir()));
    c.put(library.ghostPath(GAME_MODES::LEVEL, 2));
    EXPECT_TRUE(library.save(attempt(Outcome::Won, 70)).newBest);
    ASSERT_TRUE(library.ghost(GAME_MODES::LEVEL, 2));
    EXPECT_EQ(library.ghost(GAME_MODES::LEVEL, 2)->header.clock, 70);
    EXPECT_TRUE(errors.records().empty()) << errors.records().front().message;
    int aside = 0;
    for (const auto& e : std::filesystem::directory_iterator(library.dir()))
      aside += e.path().filename().string().find("ghost-career-2.kvr.unreadable-") == 0;
    EXPECT_EQ(aside, 1);
  }
}
