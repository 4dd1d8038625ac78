// The game itself in a window under Xvfb: a level played by the autopilot,
// with a screenshot at every scene change and at the result screen.
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "content/game_scenes.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

namespace fs = std::filesystem;

// build/bin/korvath: from KORVATH_BIN_DIR, else beside this test binary.
fs::path korvathBinary() {
  const char* dir = std::getenv("KORVATH_BIN_DIR");
  const fs::path base = dir && *dir ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
  return base / "korvath";
}

std::size_t distinctColours(const fs::path& png) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  if (!px) return 0;
  std::set<unsigned> seen;
  for (int i = 0; i < w * h; ++i) seen.insert(px[3 * i] << 16 | px[3 * i + 1] << 8 | px[3 * i + 2]);
  stbi_image_free(px);
  return seen.size();
}

TEST(KorvathWindow, PlaysALevelAndSavesScreenshotsThatAreNotBlank) {
  const fs::path bin = korvathBinary();
  if (!fs::exists(bin)) GTEST_SKIP() << bin << " is not built";
  if (!test::commandAvailable("xvfb-run") || !test::commandAvailable("Xvfb"))
    GTEST_SKIP() << "xvfb-run is missing (install xvfb) for the window smoke test";
  {
    kv::test::TestWorld world;
    content::registerGameScenes(world.engine());
    if (world->scenes().empty()) GTEST_SKIP() << "The game registers no scenes yet";
  }
  kv::test::TempDir shots, data;
  std::vector<std::string> argv = test::xvfbRun();
  argv.insert(argv.end(), {bin.string(), "--play", "career:1", "--screenshots", shots.path(), "--data-dir", data.path(),
                           "--log-level", "warning"});
  const test::ChildResult r = test::runChild(argv, {"SDL_AUDIODRIVER=dummy"}, 300);
  ASSERT_FALSE(r.timedOut) << "korvath did not finish its level within 300 s";
  EXPECT_EQ(r.exitCode, 0);

  std::vector<fs::path> pngs;
  for (const auto& e : fs::directory_iterator(shots.path()))
    if (e.path().extension() == ".png") pngs.push_back(e.path());
  ASSERT_FALSE(pngs.empty()) << "no screenshot saved";
  for (const fs::path& p : pngs) EXPECT_GE(distinctColours(p), 16u) << p << " looks blank";
}

}  // namespace
}  // namespace frontend
