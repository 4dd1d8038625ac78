// A level played with a world board: the new best goes to it as the ghost
// kept, an attempt that is no new best stays home, with the player's uploads
// off nothing is queued or sent, and nothing is sent while an attempt plays back.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/session.h"
#include "engine/services/board_uploads.h"
#include "engine/services/files.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/world_board.h"
#include "game/menus/bests_board.h"
#include "game/replay/replay_recorder.h"
#include "tests/content/level/level_run.h"
#include "tests/support/fake_board.h"

namespace {

// The defaults describe a run that did not finish, so a session that fails to start can be
// returned as it is.
struct Played {
  bool finished = false;
  bool newBest = false;
  std::string installationId;
};

// Plays career level 1 from start to end in a session of its own and returns what the tests check.
// The seed is fixed, so a second call on the same directory repeats the drive and ties with the
// best kept there. Statics outlive a session and are reset first.
Played play(const std::string& dataDir, const std::string& board, bool uploadsOn = true) {
  level_test::resetStatics();
  ReplayRecorder::next = {};
  content::SessionOptions o;
  o.dataDir = dataDir;
  o.seed = 3;
  o.logToStderr = false;
  o.play = "career:1";
  o.worldBoard = board;
  content::GameSession session(o);
  kv::EngineServices& services = session.engine().services();
  // Switched off before the session starts, so the setting is in force for the whole run.
  if (!uploadsOn) kv::setWorldBoardUploads(services, false);
  Played p;
  if (!session.start()) return p;
  // At most 18000 frames of 1/60 s, which is 300 s of game time. A run that hits this bound comes
  // back with finished false.
  for (int i = 0; i < 60 * 300 && !session.finished(); ++i) session.frame(1.0 / 60);
  p.finished = session.finished() && session.exitCode() == 0;
  if (ReplayRecorder* r = ReplayRecorder::instance.getIfAlive()) p.newBest = r->saved().newBest;
  // Uploads go on outside the frames played above, so they are given time to finish before the
  // caller looks at what the board received.
  if (services.boardUploads) services.boardUploads->settle(20);
  p.installationId = services.prefs->GetString(kv::kInstallationIdPref);
  return p;
}

}  // namespace

TEST(NewBestUpload, TheNewBestGoesToTheWorldBoardAsTheGhostKept) {
  kv::test::Board board;
  kv::test::TempDir dir;
  const Played first = play(dir.path(), board.url());
  ASSERT_TRUE(first.finished);
  ASSERT_TRUE(first.newBest);
  const auto posted = board.posted();
  ASSERT_EQ(posted.size(), 1u);
  std::string ghost;
  ASSERT_TRUE(kv::readWholeFile(dir.path() + "/replays/ghost-career-1.kvr", ghost));
  EXPECT_EQ(posted[0].body, ghost);
  EXPECT_EQ(posted[0].installation, first.installationId);
  EXPECT_TRUE(kv::isInstallationId(first.installationId));
  // The queued copy must be gone once the board has taken the attempt, or it would still be
  // waiting to be sent.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/board-uploads/career-1.kvr"));

  // The same drive again is a tie, no new best: nothing goes.
  const Played second = play(dir.path(), board.url());
  ASSERT_TRUE(second.finished);
  EXPECT_FALSE(second.newBest);
  EXPECT_EQ(board.posted().size(), 1u);
  EXPECT_EQ(second.installationId, first.installationId);
}

TEST(NewBestUpload, WithTheUploadsOffNothingIsQueuedOrSent) {
  kv::test::Board board;
  kv::test::TempDir dir;
  const Played p = play(dir.path(), board.url(), false);
  ASSERT_TRUE(p.finished);
  ASSERT_TRUE(p.newBest);
  EXPECT_TRUE(board.posted().empty());
  std::error_code ec;
  // If the folder was never made, is_empty returns false and sets ec. The left side runs first, so
  // the second half then accepts a missing folder as empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "/board-uploads", ec) || ec);
}

TEST(NewBestUpload, NothingIsSentWhileAChosenAttemptPlaysBack) {
  kv::test::Board board;
  kv::test::TempDir dir;
  // This first run leaves behind the ghost file that is played back below.
  ASSERT_TRUE(play(dir.path(), board.url()).finished);
  level_test::resetStatics();
  ReplayRecorder::next = {};
  BestsBoard::watchRequest.clear();
  content::SessionOptions o;
  o.dataDir = dir.path();
  o.seed = 3;
  o.logToStderr = false;
  o.worldBoard = board.url();
  // No level is named in the options this time, so the session goes to the menus, where an attempt
  // can be chosen to watch.
  content::GameSession session(o);
  ASSERT_TRUE(session.start());
  kv::Engine& e = session.engine();
  ASSERT_TRUE(e.services().boardUploads);
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  // Setting the static stands in for pressing WATCH; the menu scene must be running first, as it
  // is what acts on the request.
  BestsBoard::watchRequest = dir.path() + "/replays/ghost-career-1.kvr";
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "MegaRamp_City"; }, 10));
  EXPECT_TRUE(e.services().boardUploads->held());
  ASSERT_TRUE(level_test::runSessionUntil(session, [&] { return e.activeSceneName() == "UIScene"; }));
  // The hold must end with the playback, or later bests would stay queued.
  EXPECT_FALSE(e.services().boardUploads->held());
}
