// The game itself in a window under Xvfb: the autoplay demo from the boot
// scene through the menus to a level and its result screen, with a
// screenshot at every scene change and at the result screen.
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

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  explicit Picture(const fs::path& png) {
    int n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    if (px) rgb.assign(px, px + 3 * w * h);
    stbi_image_free(px);
  }
  std::size_t distinctColours() const {
    std::set<unsigned> seen;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) seen.insert(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return seen.size();
  }
  // Near-white pixels (the UI's text colour) in a box given as fractions of the picture.
  std::size_t textPixels(float x0, float y0, float x1, float y1) const {
    std::size_t n = 0;
    for (int y = static_cast<int>(y0 * h); y < static_cast<int>(y1 * h); ++y)
      for (int x = static_cast<int>(x0 * w); x < static_cast<int>(x1 * w); ++x) {
        const unsigned char* p = &rgb[3 * (y * w + x)];
        if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++n;
      }
    return n;
  }
};

TEST(KorvathWindow, AutoplayReachesTheMenusAndALevelWithScreenshotsThatAreNotBlank) {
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
  // No ad fills, so each screenshot shows the game's own screen rather than
  // an ad over it (the ads' drawing has its own window test).
  argv.insert(argv.end(), {bin.string(), "--autoplay", "--screenshots", shots.path(), "--data-dir", data.path(),
                           "--log-level", "warning", "--ads", "fill=0"});
  const test::ChildResult r = test::runChild(argv, {"SDL_AUDIODRIVER=dummy"}, 300);
  ASSERT_FALSE(r.timedOut) << "korvath did not finish the demo within 300 s";
  EXPECT_EQ(r.exitCode, 0);

  std::vector<fs::path> pngs;
  for (const auto& e : fs::directory_iterator(shots.path()))
    if (e.path().extension() == ".png") pngs.push_back(e.path());
  ASSERT_FALSE(pngs.empty()) << "no screenshot saved";
  for (const fs::path& p : pngs) EXPECT_GE(Picture(p).distinctColours(), 16u) << p << " looks blank";

  auto shot = [&](const std::string& scene) {
    for (const fs::path& p : pngs)
      if (p.filename().string().find(scene) != std::string::npos) return p;
    return fs::path();
  };
  const fs::path menu = shot("UIScene"), level = shot("MegaRamp_City"), result = shot("ResultScreen");
  ASSERT_FALSE(menu.empty()) << "no screenshot of the menu scene";
  ASSERT_FALSE(level.empty()) << "no screenshot of the level";
  ASSERT_FALSE(result.empty()) << "no screenshot of the result screen";
  // Text where the screens put it: a title or labels in the menu's upper half,
  // the clock on the HUD's status card at the top left, the result panel's labels.
  EXPECT_GE(Picture(menu).textPixels(0, 0, 1, 0.5f), 200u) << menu << ": no menu text";
  EXPECT_GE(Picture(level).textPixels(0, 0.08f, 0.17f, 0.2f), 40u) << level << ": no clock on the HUD";
  EXPECT_GE(Picture(result).textPixels(0.2f, 0.1f, 0.8f, 0.9f), 200u) << result << ": no result text";
}

}  // namespace
}  // namespace frontend
