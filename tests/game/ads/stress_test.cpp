// Thousands of rewarded load/show cycles through the ad network layer with
// random latency, fill and viewers (watch, close early, fail to show, reward
// after the close): every showing ends in exactly one outcome (or, when it
// could not be shown, in the no-video popup), none comes without a showing,
// and every reward the network gave is paid. Notices cross from the SDK's
// thread on every cycle, so this is also the thread sanitizer's workload.
// KORVATH_ADS_SOAK=N runs N cycles instead of the default.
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

adstest::AdsWorld::Options soakNetwork() {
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
  return o;
}

struct Tally {
  int showings = 0, unavailable = 0;
};

// Shows whenever an ad is ready; with waitForOutcome each showing is decided
// before the next starts, otherwise the next starts as soon as the fresh ad
// has loaded, inside the previous showing's wait for a late reward.
Tally soak(adstest::AdsWorld& world, bool waitForOutcome) {
  AdmobAdListener& l = *world.listener;
  l.lateRewardGraceSeconds = 0.06;
  world.appOpen->DestroyAppOpenAd();
  Tally t;
  const int n = cycles();
  for (int i = 0; i < n; ++i) {
    world.w.until([&] { return l.isRewardedReady() || !l.rewardedPending(); }, 1);
    const std::size_t before = world.outcomes().size();
    const int noVideoBefore = world.recorder->noVideo;
    const bool ready = l.isRewardedReady();
    l.ShowRewardedAd();
    if (!ready) {
      EXPECT_EQ(world.recorder->noVideo, noVideoBefore + 1);
      ++t.unavailable;
      world.w.frames(2);
      continue;
    }
    ++t.showings;
    if (waitForOutcome) {
      const auto ended = [&] { return world.outcomes().size() > before || world.recorder->noVideo > noVideoBefore; };
      EXPECT_TRUE(world.w.until(ended, 2)) << "showing " << t.showings << " never ended";
      world.w.seconds(0.1);  // a second outcome would come by now
      EXPECT_EQ(world.outcomes().size() + world.recorder->noVideo, before + noVideoBefore + 1) << "showing " << t.showings;
    } else {
      world.w.until([&] { return !world.sdk.isShowing(); }, 2);
    }
  }
  world.w.seconds(1);  // the last late rewards and waits run out
  return t;
}

void expectEveryShowingDecidedAndEveryRewardPaid(const adstest::AdsWorld& world, const Tally& t) {
  const std::vector<bool> outcomes = world.outcomes();
  const auto successes = std::count(outcomes.begin(), outcomes.end(), true);
  EXPECT_EQ(static_cast<int>(outcomes.size()) + world.recorder->noVideo - t.unavailable, t.showings);
  EXPECT_EQ(successes, world.sdk.stats().rewards) << "rewards the network gave that were not paid";
  EXPECT_GT(t.showings, cycles() / 3);
  EXPECT_GT(successes, 0);
  EXPECT_LT(successes, t.showings);
}

TEST(AdsStress, EveryRewardedShowingEndsInExactlyOneOutcome) {
  adstest::AdsWorld world(soakNetwork());
  world.boot(1);
  const Tally t = soak(world, true);
  EXPECT_GT(t.unavailable, 0);
  expectEveryShowingDecidedAndEveryRewardPaid(world, t);
}

TEST(AdsStress, RewardedAdsShownBackToBackAreEachPaid) {
  adstest::AdsWorld world(soakNetwork());
  world.boot(1);
  const Tally t = soak(world, false);
  expectEveryShowingDecidedAndEveryRewardPaid(world, t);
}

}  // namespace
