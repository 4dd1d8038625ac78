// What the graphics qualities trade, and the render scale that adapts to the
// frame budget.
#include <gtest/gtest.h>

#include "frontend/render_quality.h"

namespace frontend {
namespace {

using Q = kv::GraphicsQuality;

TEST(RenderQuality, AutoFollowsTheRendererAndEachLevelTradesItsShare) {
  EXPECT_EQ(resolveQuality(Q::Auto, true), Q::Medium);
  EXPECT_EQ(resolveQuality(Q::Auto, false), Q::High);
  EXPECT_EQ(resolveQuality(Q::Low, false), Q::Low) << "a choice stands on any renderer";
  // A number outside the known qualities falls back to Auto, while an unknown name on the parse
  // side gives no value at all.
  EXPECT_EQ(kv::graphicsQualityFrom(7), Q::Auto);
  EXPECT_EQ(kv::parseGraphicsQuality("medium"), Q::Medium);
  EXPECT_FALSE(kv::parseGraphicsQuality("ultra"));

  const RenderQuality high = renderQualityFor(Q::High), medium = renderQualityFor(Q::Medium),
                      low = renderQualityFor(Q::Low);
  EXPECT_TRUE(high.shadows && !high.oneTapShadows && !high.vertexFog && !high.staticShadowCache);
  // With a minimum of 1 the scale cannot drop below full size at High.
  EXPECT_EQ(high.minRenderScale, 1.0f);
  EXPECT_TRUE(medium.shadows && medium.oneTapShadows && medium.staticShadowCache && medium.vertexFog &&
              medium.contactOnGroundOnly);
  EXPECT_EQ(medium.shadowMapSize, 1024);
  EXPECT_EQ(medium.minRenderScale, 0.5f);
  EXPECT_EQ(medium.maxRenderScale, 1.0f);
  EXPECT_FALSE(low.shadows);
  EXPECT_LT(low.maxRenderScale, 1.0f);
}

TEST(RenderScaleControl, SlowFramesLowerTheScaleFastOnesRaiseItWithinTheRange) {
  RenderScaleControl c(0.010, 4);
  c.setRange(0.5f, 1.0f);
  EXPECT_EQ(c.scale(), 1.0f);
  // Drawing time follows the pixel count: 50 ms at full size.
  auto run = [&](double fullCost, int frames) {
    for (int i = 0; i < frames; ++i) c.update(fullCost * c.scale() * c.scale());
  };
  run(0.050, 200);
  EXPECT_EQ(c.scale(), 0.5f) << "held at the bottom of the range";
  run(0.016, 200);
  EXPECT_GT(c.scale(), 0.65f);
  EXPECT_LT(c.scale(), 0.95f);
  const float settled = c.scale();
  run(0.016, 100);
  EXPECT_EQ(c.scale(), settled) << "near the budget it holds still";
  run(0.004, 200);
  EXPECT_EQ(c.scale(), 1.0f);

  c.setRange(1, 1);
  run(0.080, 100);
  EXPECT_EQ(c.scale(), 1.0f) << "a fixed range never moves";
}

// Below full size the picture is also stretched over the window, at a cost
// of its own: where that cost eats what the smaller picture saves, the
// control draws at full size; where the pixels dominate it goes down as far
// as it must. Either way it settles and stays.
TEST(RenderScaleControl, TheStretchCountsAgainstTheSmallerPicture) {
  struct Case {
    const char* what;
    double pixels, stretch;  // seconds at full size; seconds of the stretch
    float settles;
  };
  const Case cases[] = {
      {"the stretch costs as much as the pixels it saves", 0.010, 0.008, 1.0f},
      {"the pixels dominate", 0.030, 0.002, 0.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    RenderScaleControl c(0.0055, 12);
    c.setRange(0.5f, 1.0f);
    auto cost = [&] { return 0.002 + k.pixels * c.scale() * c.scale() + (c.scale() < 1 ? k.stretch : 0); };
    for (int i = 0; i < 600; ++i) c.update(cost());
    EXPECT_EQ(c.scale(), k.settles);
    for (int i = 0; i < 3000; ++i) {
      c.update(cost());
      // Measurements go stale and are taken again, but the picture keeps the scale.
      if (c.scale() != k.settles && i % 100 == 0) ADD_FAILURE() << "moved to " << c.scale() << " at frame " << i;
    }
  }
}

}  // namespace
}  // namespace frontend
