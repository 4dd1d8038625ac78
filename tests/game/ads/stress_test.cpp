// Thousands of rewarded load/show cycles through the ad network layer with
// random latency, fill and viewers (watch, close early, fail to show, reward
// after the close): every showing ends in exactly one outcome, and none comes
// without a showing. Notices cross from the SDK's thread on every cycle, so
// this is also the thread sanitizer's workload. KORVATH_ADS_SOAK=N runs N
// cycles instead of the default.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "tests/game/ads/ads_world.h"

namespace {

int cycles() {
  const char* soak = std::getenv("KORVATH_ADS_SOAK");
  return soak && *soak ? std::max(1, std::atoi(soak)) : 3000;
}

TEST(AdsStress, EveryRewardedShowingEndsInExactlyOneOutcome) {
  adstest::AdsWorld::Options o;
  o.network.fill = 0.8;
  o.network.latencyMin = 0;
  o.network.latencyMax = 0.05;
  o.network.timeoutAfter = 0.1;
  o.network.countdown = 0.05;
  o.network.closeAfter = 0.02;
  o.network.viewer = adsdk::Viewer::Random;
  o.network.lateReward = 0.3;
  o.network.lateRewardDelay = 0.03;
  o.network.seed = 20261225;
  adstest::AdsWorld world(o);
  world.boot(1);
  AdmobAdListener& l = *world.listener;
  l.lateRewardGraceSeconds = 0.06;
  world.appOpen->DestroyAppOpenAd();

  int showings = 0, unavailable = 0;
  const int n = cycles();
  for (int i = 0; i < n; ++i) {
    world.w.until([&] { return l.isRewardedReady() || !l.rewardedPending(); }, 1);
    const std::size_t before = world.outcomes().size();
    const int noVideoBefore = world.recorder->noVideo;
    const bool ready = l.isRewardedReady();
    l.ShowRewardedAd();
    if (!ready) {
      ASSERT_EQ(world.recorder->noVideo, noVideoBefore + 1);
      ++unavailable;
      world.w.frames(2);
      continue;
    }
    ++showings;
    ASSERT_TRUE(world.w.until([&] { return world.outcomes().size() > before; }, 2)) << "showing " << showings << " never ended";
    world.w.seconds(0.1);  // a second outcome would come by now
    ASSERT_EQ(world.outcomes().size(), before + 1) << "showing " << showings;
  }
  EXPECT_EQ(static_cast<int>(world.outcomes().size()), showings);
  EXPECT_GT(showings, n / 2);
  EXPECT_GT(unavailable, 0);
  const std::vector<bool> outcomes = world.outcomes();
  const auto successes = std::count(outcomes.begin(), outcomes.end(), true);
  EXPECT_GT(successes, 0);
  EXPECT_LT(successes, showings);
}

}  // namespace
