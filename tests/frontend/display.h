#pragma once
// Window tests need an X display. Each window test runs itself again in a
// child process under `xvfb-run` (a virtual display of 1280x720x24), so the
// tests never open windows on a developer's desktop and run side by side
// under CTest. Where xvfb-run is missing but a display is set, the test runs
// on that display; with neither it is skipped.
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace frontend::test {

enum class DisplayMode {
  Here,        // run the test body in this process
  RanInChild,  // the child ran it; its outcome is recorded
  Missing,     // no display and no xvfb-run: skip
};
DisplayMode ensureDisplay();

bool commandAvailable(const std::string& name);

// The argument vector prefix that runs a program under xvfb-run.
std::vector<std::string> xvfbRun();

struct ChildResult {
  int exitCode = -1;  // -1 when it did not exit normally
  bool timedOut = false;
};
// Starts a program in its own process group with extra environment entries
// ("NAME=value"), waits up to `timeoutSeconds` and stops the group if it runs
// longer.
ChildResult runChild(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                     double timeoutSeconds);

}  // namespace frontend::test

// In a window test: runs the test on a display, or in a child under Xvfb, or skips.
#define KV_NEEDS_DISPLAY()                                                            \
  do {                                                                                \
    const auto kvDisplayMode = ::frontend::test::ensureDisplay();                     \
    if (kvDisplayMode == ::frontend::test::DisplayMode::Missing)                      \
      GTEST_SKIP() << "No X display and no xvfb-run (install xvfb) for window tests"; \
    if (kvDisplayMode == ::frontend::test::DisplayMode::RanInChild) return;           \
  } while (0)
