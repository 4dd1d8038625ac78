/*
 * Checks halfLevel, which makes the next smaller RGBA level of an image from raw pixels and a
 * size. A table of small grey images pins the averages and the rounding for even, odd and
 * one-texel-thin shapes. A second test feeds each result back in as the next input until one texel
 * is left, so that errors would add up over the levels.
 */
#include "frontend/mip_chain.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

// The casts are needed because braces refuse to narrow an int to unsigned char.
std::vector<unsigned char> grey(std::initializer_list<int> values) {
  std::vector<unsigned char> px;
  for (int v : values) px.insert(px.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                             static_cast<unsigned char>(v), 255});
  return px;
}

TEST(MipChain, EachTexelAveragesWhatItCoversForEveryShape) {
  struct Case {
    const char* what;
    int w, h;
    std::vector<unsigned char> in;
    int ow, oh;
    std::vector<int> out;  // grey level of each texel
  };
  // Halves round up: 30 and 41 average 35.5 and give 36. In the 3x2 case the one texel covers all
  // six inputs, 300 / 6 = 50.
  const Case cases[] = {
      {"2x2 blocks", 4, 2, grey({0, 100, 10, 30, 200, 40, 50, 70}), 2, 1, {85, 40}},
      {"an odd column joins its neighbour", 3, 2, grey({0, 30, 90, 60, 90, 30}), 1, 1, {50}},
      {"a single row halves along its length", 4, 1, grey({10, 20, 30, 41}), 2, 1, {15, 36}},
      {"a single column halves along its height", 1, 2, grey({0, 255}), 1, 1, {128}},
      {"one texel stays itself", 1, 1, grey({77}), 1, 1, {77}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RgbaLevel half = halfLevel(c.in.data(), c.w, c.h);
    ASSERT_EQ(half.width, c.ow);
    ASSERT_EQ(half.height, c.oh);
    ASSERT_EQ(half.rgba.size(), static_cast<std::size_t>(c.ow * c.oh * 4));
    for (std::size_t i = 0; i < c.out.size(); ++i) {
      EXPECT_EQ(half.rgba[i * 4], c.out[i]) << "texel " << i;
      EXPECT_EQ(half.rgba[i * 4 + 3], 255) << "alpha averaged as well";
    }
  }
}

TEST(MipChain, ColoursAndAlphaAreAveragedApartDownToOneTexel) {
  // Red opaque and blue transparent checkers: each level keeps the mix.
  std::vector<unsigned char> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      px.insert(px.end(), (x + y) % 2 ? std::initializer_list<unsigned char>{255, 0, 0, 255}
                                      : std::initializer_list<unsigned char>{0, 0, 255, 0});
  // Each 2x2 block holds two texels of either kind, so a channel averages 127.5. Blue survives
  // although its texels have alpha 0; weighting colours by alpha would give 0.
  RgbaLevel level{8, 8, px};
  int levels = 0;
  while (level.width > 1 || level.height > 1) {
    level = halfLevel(level.rgba.data(), level.width, level.height);
    ++levels;
  }
  EXPECT_EQ(levels, 3);
  ASSERT_EQ(level.rgba.size(), 4u);
  EXPECT_NEAR(level.rgba[0], 128, 1);
  EXPECT_EQ(level.rgba[1], 0);
  EXPECT_NEAR(level.rgba[2], 128, 1);
  EXPECT_NEAR(level.rgba[3], 128, 1);
}

}  // namespace
}  // namespace frontend
