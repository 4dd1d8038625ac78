// A run of the game and the files of its data directory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "content/session.h"
#include "content/ui/run_notice.h"
#include "engine/services/board_uploads.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "game/state/profile_codec.h"
#include "tests/content/level/level_run.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> filesBelow(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).string());
  return names;
}

void put(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every file below dir with its bytes.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : filesBelow(dir)) files[name] = contents(dir + "/" + name);
  return files;
}

// Makes dir read-only for this process as a player would meet it. Root
// ignores permission bits, so root mounts it read-only in a mount namespace of
// the process's own (nothing outside sees it), or where that is not allowed
// becomes an ordinary user. Returns how, or an empty text when it could not.
std::string makeReadOnly(const std::string& dir) {
  if (::geteuid() == 0) {
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
        ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
        ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0)
      return "a read-only mount";
    if (::chmod(dir.c_str(), 0555) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 ||
        ::setuid(65534) != 0)
      return "";
    return "no write permission (as nobody)";
  }
  return ::chmod(dir.c_str(), 0555) == 0 ? "no write permission" : "";
}

TEST(GameSession, AnyRunRemovesWhatKilledSavesLeftOfEveryFileItKeeps) {
  kv::test::TempDir dir;
  for (const char* left : {"GameState.Gd.tmp-a1B2c3", "Promodata.Gd.tmp-zz9911", "prefs.json.tmp-qwerty",
                           "replays/attempt-000003.kvr.tmp-abc123", "replays/ghost-career-2.kvr.tmp-Q1w2E3",
                           "analytics-queue/acked.tmp-xyz789"})
    put(dir.file(left), "half a save");
  // Not temporaries of the game's files: another program's, a name of another
  // shape, and a finished replay.
  const std::set<std::string> kept = {"notes.txt.tmp-abcdef", "GameState.Gd.tmp-toolong1", "GameState.Gd.tmp-ab_c12",
                                      "replays/attempt-000003.kvr"};
  for (const std::string& name : kept) put(dir.file(name), "keep");

  content::SessionOptions o;
  o.dataDir = dir.path();
  o.logToStderr = false;
  {
    content::GameSession session(o);  // holds the lock; loads nothing yet
    std::set<std::string> now = filesBelow(dir.path());
    for (const char* own : {"korvath.lock", "korvath.log"}) now.erase(own);
    EXPECT_EQ(now, kept);
  }
}

// A player whose data directory cannot be written plays all the same: told
// once in the log and on screen that progress will not be saved, and nothing
// in the directory changes (not even the stale temporary, nor the lock file).
TEST(GameSession, AReadOnlyDataDirectoryPlaysAndWritesNothing) {
  kv::test::TempDir dir, out;
  PlayerDataSerializeable profile;
  put(dir.file("GameState.Gd"), encodeProfile(profile));
  put(dir.file("GameState.Gd.tmp-abc123"), "half a save");
  put(dir.file("prefs.json"), "{\"MusicVolume\": 0.5}\n");
  const auto before = snapshot(dir.path());
  ::chmod(out.path().c_str(), 0777);  // the child may run as nobody

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::ofstream failures(out.file("failures"));
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) failures << what << "\n" << std::flush;
    };
    const std::string how = makeReadOnly(dir.path());
    if (how.empty()) {
      failures << "cannot make a read-only directory here\n";
      std::_Exit(1);
    }
    const int err = ::open(out.file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    ::dup2(err, 2);
    level_test::resetStatics();
    content::SessionOptions o;
    o.dataDir = dir.path();
    o.seed = 5;
    o.play = "career:1";
    o.worldBoard = "http://127.0.0.1:9";  // no upload waits where it cannot be kept
    try {
      content::GameSession session(o);
      check(!session.engine().services().boardUploads, "uploads to the world board from a read-only directory");
      const bool started = session.start();
      check(started, "the session did not start: " + session.startError());
      const auto* notice = session.engine().findObjectOfType<content::ui::RunNotice>();
      const kv::Text* text = notice ? notice->gameObject().GetComponentInChildren<kv::Text>() : nullptr;
      check(text && text->text == "Progress will not be saved: the data directory " + dir.path() + " is read-only",
            "no notice on screen");
      for (int i = 0; i < 60 * 300 && started && !session.finished(); ++i) session.frame(1.0 / 60);
      check(session.finished() && session.exitCode() == 0, "the level was not played to its end with exit 0");
      check(session.resultLine().find("\"result\": \"Won\"") != std::string::npos,
            "no result: " + session.resultLine());
      check(!session.engine().findObjectOfType<content::ui::RunNotice>(), "the notice stays on screen");
    } catch (const std::exception& e) {
      failures << "the run stopped: " << e.what() << "\n";
      std::_Exit(1);
    }
    failures << "made read-only by " << how << "\n";
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(dir.path().c_str(), 0700);
  const std::string report = contents(out.file("failures"));
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
  EXPECT_EQ(report.find('\n'), report.rfind('\n')) << report;  // only the line saying how
  const std::string log = contents(out.file("stderr"));
  std::size_t said = 0;
  for (std::size_t at = log.find("Progress will not be saved"); at != std::string::npos;
       at = log.find("Progress will not be saved", at + 1))
    ++said;
  EXPECT_EQ(said, 1u) << log;
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
