// A start-up fault in the window: the game shows it in a message box (a
// player who started it from the desktop sees no terminal) and exits 1 once
// the box is closed.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/frontend/display.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

TEST(StartupErrorBox, AFaultInTheDesignerDataIsShownInAMessageBoxAndExits1) {
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path() / "korvath";
  if (!fs::exists(bin)) GTEST_SKIP() << bin << " is not built";
  if (!test::commandAvailable("xvfb-run") || !test::commandAvailable("xdotool"))
    GTEST_SKIP() << "xvfb-run or xdotool is missing (install xvfb, xdotool)";
  kv::test::TempDir dir;
  const std::string content = dir.file("content"), seen = dir.file("seen"), status = dir.file("status");
  fs::copy(KORVATH_CONTENT_DIR, content, fs::copy_options::recursive);
  std::ofstream(content + "/menus.json") << "{\"showroom\": \"drive-out\", \"showroom\": \"orbit\"}";
  // Waits for the box (a window of that title, looked for among all windows up
  // to 450 times, a tenth of a second apart: a loaded machine may take long to
  // start the game), presses Return in it, and notes the game's exit status (the virtual
  // display's own is not the game's).
  const std::string script = dir.file("press-ok.sh");
  std::ofstream(script) << "'" << bin.string() << "' --content-dir '" << content << "' --data-dir '"
                        << dir.file("data") << "' &\n"
                        << "pid=$!\nbox=\n"
                        << "for i in $(seq 1 450); do\n"
                        << "  for w in $(xdotool search --class '' 2>/dev/null); do\n"
                        << "    [ \"$(xdotool getwindowname \"$w\" 2>/dev/null)\" = 'Korvath cannot start' ] && box=$w\n"
                        << "  done\n"
                        << "  [ -n \"$box\" ] && break; sleep 0.1\n"
                        << "done\n"
                        << "[ -n \"$box\" ] || { kill $pid; exit 0; }\n"
                        << "echo shown > '" << seen << "'\n"
                        << "sleep 0.3; xdotool key --window \"$box\" Return\n"
                        << "wait $pid; echo $? > '" << status << "'\n";
  std::vector<std::string> argv = test::xvfbRun();
  argv.insert(argv.end(), {"bash", script});
  const test::ChildResult r = test::runChild(argv, {"SDL_AUDIODRIVER=dummy"}, 120);
  ASSERT_FALSE(r.timedOut) << "the game did not exit after its message box was closed";
  ASSERT_TRUE(fs::exists(seen)) << "no message box titled 'Korvath cannot start'";
  std::ifstream in(status);
  int code = -1;
  in >> code;
  EXPECT_EQ(code, 1);
}

}  // namespace
}  // namespace frontend
