#include "tests/frontend/display.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

extern char** environ;

namespace frontend::test {

namespace {
constexpr const char* kChildMarker = "KORVATH_TEST_IN_XVFB";
}

bool commandAvailable(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string all = path;
  // The bound is <= so that an empty last entry is still tried; an empty entry yields the bare
  // name, looked up in the working directory.
  for (std::size_t start = 0; start <= all.size();) {
    std::size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    const std::filesystem::path p = std::filesystem::path(all.substr(start, end - start)) / name;
    if (access(p.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

std::vector<std::string> xvfbRun() {
  // Start the search for a free display number at a place of our own, so
  // tests started together rarely race for the same one.
  const std::string first = std::to_string(200 + getpid() % 20000);
  // -noreset: by default the server resets whenever its last client leaves,
  // and drops every connection still being set up then. A test that polls
  // the display (xdotool, one connection a call) while the game connects
  // would lose the game's connection, or its message box's, now and then.
  return {"xvfb-run", "-a", "-n", first, "-s", "-screen 0 1280x720x24 -nolisten tcp -noreset"};
}

ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     double timeoutSeconds) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // These pointers borrow from argv and env, so env must be complete before they are taken:
  // growing it could move the strings.
  std::vector<char*> cargv, cenv;
  for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id, so kill(-pid) also reaches what xvfb-run starts.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, cargv[0], nullptr, &attr, cargv.data(), cenv.data());
  posix_spawnattr_destroy(&attr);
  ChildResult result;
  if (rc != 0) return result;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  int status = 0;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(-pid, SIGTERM);  // the group the child leads
      // The child is not reaped during this grace period, so its pid cannot be reused before
      // SIGKILL.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

DisplayMode ensureDisplay() {
  const char* marker = std::getenv(kChildMarker);
  const char* display = std::getenv("DISPLAY");
  // Checked first: without it the child would start a child of its own, and so on.
  if (marker && *marker) return DisplayMode::Here;
  if (!commandAvailable("xvfb-run") || !commandAvailable("Xvfb"))
    return display && *display ? DisplayMode::Here : DisplayMode::Missing;

  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string filter = std::string(info->test_suite_name()) + "." + info->name();
  std::vector<std::string> argv = xvfbRun();
  // The link is resolved here, because /proc/self would name another process once xvfb-run is
  // running.
  argv.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
  argv.push_back("--gtest_filter=" + filter);
  const ChildResult r = runChild(argv, {std::string(kChildMarker) + "=1", "SDL_AUDIODRIVER=dummy"}, 120);
  EXPECT_FALSE(r.timedOut) << filter << " did not finish under Xvfb";
  EXPECT_EQ(r.exitCode, 0) << filter << " failed under Xvfb (its output is above)";
  return DisplayMode::RanInChild;
}

}  // namespace frontend::test
