// The ads SDK stand-in behaves like a network: loads take their latency on
// the engine clock, fill or fail with the three errors, ads expire and are
// spent by showing, viewers end showings their way, and every notice comes
// on the SDK's worker thread.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/ads.h"
#include "adsdk/mobile_ads.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "tests/support/test_world.h"

namespace {

using namespace adsdk;

// Records notices as text, with the thread each came on.
struct Journal {
  // Notices are added on the SDK's worker thread while the test thread takes them, so lines is
  // reached under this lock.
  std::mutex m;
  std::vector<std::string> lines;
  bool onMainThread = false;
  // Taken when the journal is built, so a Journal has to be created on the thread that runs the
  // test.
  std::thread::id main = std::this_thread::get_id();
  void add(std::string s) {
    std::lock_guard lock(m);
    // The flag stays set once raised, and take() does not clear it, so one check at the end of a
    // test covers all the notices recorded before it.
    if (std::this_thread::get_id() == main) onMainThread = true;
    lines.push_back(std::move(s));
  }
  std::vector<std::string> take() {
    std::lock_guard lock(m);
    // Taking also empties the journal, so an expectation sees just what came since the previous
    // take().
    return std::exchange(lines, {});
  }
};

// The handlers keep a reference to the journal, so it must outlive the ad's notices. The tests
// declare the SdkWorld before the ad, which destroys the ad first. Calling this twice for one ad
// would record its notices twice.
void watch(FullScreenAd& ad, Journal& j) {
  ad.OnAdLoaded() += [&j] { j.add("loaded"); };
  ad.OnAdFailedToLoad() += [&j](const AdError& e) { j.add("failed to load: " + e.GetMessage()); };
  ad.OnAdOpening() += [&j] { j.add("opening"); };
  ad.OnAdClosed() += [&j] { j.add("closed"); };
  ad.OnAdFailedToShow() += [&j](const AdError& e) { j.add("failed to show: " + e.GetMessage()); };
}

// Member order matters here: sdk is looked up through the engine of w, so w has to be built first.
// The configuration is applied in the constructor body, before a test can create an ad.
struct SdkWorld {
  kv::test::TestWorld w;
  MobileAds& sdk = MobileAds::Of(w.engine());
  Journal j;
  explicit SdkWorld(SdkConfig c = fixed()) { sdk.configure(c); }
  // A baseline without chance in loading: fill is 1, and equal latency bounds make an answer
  // arrive after exactly one second. Tests copy it and change just the settings they are about.
  static SdkConfig fixed() {
    SdkConfig c;
    c.fill = 1;
    c.latencyMin = c.latencyMax = 1;
    c.countdown = 2;
    return c;
  }
};

TEST(AdsSdk, LoadTakesItsLatencyOnTheEngineClockAndNoticesComeOffTheMainThread) {
  SdkWorld s;
  InterstitialAd ad(s.sdk, "unit");
  watch(ad, s.j);
  ad.LoadAd(AdRequest::Builder().Build());
  // The two waits bracket the latency of one second: at 0.9 nothing may have come, at 1.1 the ad
  // must be there.
  s.w.seconds(0.9);
  EXPECT_FALSE(ad.IsLoaded());
  EXPECT_TRUE(s.j.take().empty());
  s.w.seconds(0.2);
  EXPECT_TRUE(ad.IsLoaded());
  EXPECT_EQ(s.j.take(), std::vector<std::string>{"loaded"});
  EXPECT_FALSE(s.j.onMainThread);
}

TEST(AdsSdk, FailedLoadsCarryTheNetworksErrors) {
  struct Case {
    double noFill, network, timeout;
    std::string message;
    // The timeout case answers after 8 seconds although the latency is 1, so a timeout does not
    // follow the latency setting.
    double arrivesAfter;
  } cases[] = {{1, 0, 0, "No fill", 1}, {0, 1, 0, "Network error", 1}, {0, 0, 1, "Timeout", 8}};
  for (const auto& c : cases) {
    SdkConfig cfg = SdkWorld::fixed();
    // With no fill each load fails, and since one of the three error shares is 1 and the others
    // are 0, the error is certain.
    cfg.fill = 0;
    cfg.noFill = c.noFill;
    cfg.networkError = c.network;
    cfg.timeout = c.timeout;
    SdkWorld s(cfg);
    RewardedAd ad(s.sdk, "unit");
    watch(ad, s.j);
    ad.LoadAd({});
    // Checked just before and just after the answer is due: for the timeout that is 7.9 and then
    // 8.1 seconds.
    s.w.seconds(c.arrivesAfter - 0.1);
    EXPECT_TRUE(s.j.take().empty()) << c.message;
    s.w.seconds(0.2);
    EXPECT_EQ(s.j.take(), std::vector<std::string>{"failed to load: " + c.message});
    EXPECT_FALSE(ad.IsLoaded());
  }
}

TEST(AdsSdk, ShowingSpendsTheAdAndExpiredOrUnloadedAdsFailToShow) {
  SdkConfig cfg = SdkWorld::fixed();
  cfg.expiry = 10;
  SdkWorld s(cfg);
  InterstitialAd ad(s.sdk, "unit");
  watch(ad, s.j);
  ad.Show();
  s.w.frames(1);
  EXPECT_EQ(s.j.take(), std::vector<std::string>{"failed to show: The ad is not ready"});

  ad.LoadAd({});
  s.w.seconds(1.1);
  ad.Show();
  EXPECT_FALSE(ad.IsLoaded());
  s.w.seconds(2.1);  // the watching viewer closes at the end of the countdown
  ad.Show();
  s.w.frames(1);
  EXPECT_EQ(s.j.take(), (std::vector<std::string>{"loaded", "opening", "closed", "failed to show: The ad was already shown"}));

  ad.LoadAd({});
  s.w.seconds(12);
  EXPECT_FALSE(ad.IsLoaded());  // loaded means showable: an expired ad is not
  ad.Show();
  s.w.frames(1);
  EXPECT_EQ(s.j.take(), (std::vector<std::string>{"loaded", "failed to show: The ad has expired"}));
  EXPECT_EQ(s.sdk.stats().showFailures, 3);
}

TEST(AdsSdk, ViewersEndRewardedShowingsTheirWay) {
  struct Case {
    Viewer viewer;
    // Seconds by which the reward is held back. With 1 it arrives after the close, so code that
    // waits for a reward cannot take the close as the last word.
    double lateReward;
    std::vector<std::string> notices;
  } cases[] = {
      {Viewer::Watch, 0, {"opening", "Background", "reward coins 7", "closed", "Foreground"}},
      {Viewer::Close, 0, {"opening", "Background", "closed", "Foreground"}},
      // Watched to the end but left on screen: the reward comes, the close never does.
      {Viewer::Never, 0, {"opening", "Background", "reward coins 7"}},
      {Viewer::Fail, 0, {"failed to show: The ad could not be shown"}},
      {Viewer::Watch, 1, {"opening", "Background", "closed", "Foreground", "reward coins 7"}},
  };
  for (const auto& c : cases) {
    SdkConfig cfg = SdkWorld::fixed();
    cfg.viewer = c.viewer;
    cfg.lateReward = c.lateReward;
    cfg.rewardAmount = 7;
    SdkWorld s(cfg);
    RewardedAd ad(s.sdk, "unit");
    // Loaded before watch() attaches its handlers, which keeps "loaded" out of the expected
    // notices.
    ad.LoadAd({});
    s.w.seconds(1.1);
    watch(ad, s.j);
    ad.OnUserEarnedReward() += [&](const Reward& r) { s.j.add("reward " + r.Type + " " + std::to_string(int(r.Amount))); };
    // App state changes go into the same journal, so their order against the ad's own notices is
    // checked as well: Background after opening, Foreground after closed.
    s.sdk.AppStateChanged += [&](AppState st) { s.j.add(toString(st)); };
    ad.Show();
    // Long enough for the countdown of 2 plus the late reward of 1. For the viewer who never
    // closes, it also shows that no close follows the reward.
    s.w.seconds(4);
    EXPECT_EQ(s.j.take(), c.notices) << toString(c.viewer);
    EXPECT_FALSE(s.j.onMainThread);
  }
}

TEST(AdsSdk, OneFullScreenAdAtATime) {
  SdkWorld s;
  InterstitialAd a(s.sdk, "a"), b(s.sdk, "b");
  // Only b is watched, so the opening of a does not appear in the journal.
  watch(b, s.j);
  a.LoadAd({});
  b.LoadAd({});
  s.w.seconds(1.1);
  // Drops the "loaded" of b, leaving the journal empty for the refusal.
  s.j.take();
  // No frame runs between the two calls, so a has to hold the screen as soon as its Show() is
  // made.
  a.Show();
  b.Show();
  s.w.frames(1);
  EXPECT_EQ(s.j.take(), std::vector<std::string>{"failed to show: Another ad is showing"});
  EXPECT_EQ(s.sdk.showingFormat(), Format::Interstitial);
  s.sdk.closeShowing();
  // Checked without running a frame: closing frees the screen at once, even if notices come later.
  EXPECT_FALSE(s.sdk.isShowing());
}

TEST(AdsSdk, DestroyOrReloadDropsTheAnswerOfTheLoadInFlight) {
  SdkWorld s;
  InterstitialAd ad(s.sdk, "unit");
  watch(ad, s.j);
  ad.LoadAd({});
  s.w.seconds(0.5);
  ad.LoadAd({});  // answered one second after this call
  // Now at 1.2 seconds: the first load would have answered at 1.0, the second is not due until
  // 1.5. An empty journal therefore proves the first answer was dropped, and the single "loaded"
  // at 1.6 belongs to the second.
  s.w.seconds(0.7);
  EXPECT_TRUE(s.j.take().empty());
  s.w.seconds(0.4);
  EXPECT_EQ(s.j.take(), std::vector<std::string>{"loaded"});
  ad.LoadAd({});
  // Destroyed with a load in flight: neither its answer nor the ad loaded earlier may survive.
  ad.Destroy();
  s.w.seconds(2);
  EXPECT_TRUE(s.j.take().empty());
  EXPECT_FALSE(ad.IsLoaded());
}

TEST(AdsSdk, BannersShowThemselvesOnceLoadedUnlessHiddenAndMeasureInPixels) {
  SdkWorld s;
  // Android counts 160 dots per inch as density 1, so 480 gives 3. The banner of 320 by 50 units
  // becomes 960 by 150 pixels, and the rectangle of 300 by 250 becomes 900 by 750. The smart
  // banner takes the screen width of 2000 instead.
  s.w->services().systemInfo->setScreenDpi(480);  // density 3
  s.w->screen().width = 2000;
  BannerView top(s.sdk, "b", AdSize::Banner(), AdPosition::Top);
  BannerView smart(s.sdk, "s", AdSize::SmartBanner(), AdPosition::Bottom);
  BannerView mrec(s.sdk, "m", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  top.OnBannerAdLoaded() += [&] { s.j.add("banner loaded"); };
  top.LoadAd({});
  mrec.LoadAd({});
  // Hidden while its load is still in flight: the load must finish without making it visible, and
  // the later Show() needs no new load.
  mrec.Hide();
  s.w.seconds(1.1);
  EXPECT_TRUE(top.IsVisible());
  EXPECT_FALSE(mrec.IsVisible());
  EXPECT_FALSE(smart.IsVisible());  // never loaded
  mrec.Show();
  EXPECT_TRUE(mrec.IsVisible());
  EXPECT_EQ(s.j.take(), std::vector<std::string>{"banner loaded"});
  EXPECT_EQ(top.GetWidthInPixels(), 960);
  EXPECT_EQ(top.GetHeightInPixels(), 150);
  // The size is known without a load, as this banner never had one.
  EXPECT_EQ(smart.GetWidthInPixels(), 2000);
  EXPECT_EQ(mrec.GetWidthInPixels(), 900);
  EXPECT_EQ(mrec.GetHeightInPixels(), 750);
  mrec.SetPosition(AdPosition::Center);
  EXPECT_EQ(mrec.position(), AdPosition::Center);
}

TEST(AdsSdk, TappedBannerOpensItsPageAndTheCloseControlEndsIt) {
  SdkConfig cfg = SdkWorld::fixed();
  // With this viewer the page stays up until closeShowing() is called, so the 30 seconds must pass
  // without a close.
  cfg.viewer = Viewer::Player;
  SdkWorld s(cfg);
  BannerView view(s.sdk, "b", AdSize::Banner(), AdPosition::Top);
  view.OnAdFullScreenContentOpened() += [&] { s.j.add("opening"); };
  view.OnAdFullScreenContentClosed() += [&] { s.j.add("closed"); };
  view.LoadAd({});
  s.w.seconds(1.1);
  s.sdk.tapBanner(view);
  s.w.seconds(30);  // the player reads the page
  EXPECT_EQ(s.sdk.showingFormat(), Format::LandingPage);
  s.sdk.closeShowing();
  s.w.frames(1);
  EXPECT_EQ(s.j.take(), (std::vector<std::string>{"opening", "closed"}));
}

TEST(AdsSdk, AppOpenLoadAnswersWithTheAdOrTheError) {
  for (double fill : {1.0, 0.0}) {
    SdkConfig cfg = SdkWorld::fixed();
    cfg.fill = fill;
    // These shares matter in the round with fill 0, where they make "No fill" the certain error.
    // With fill 1 the load succeeds whatever they are.
    cfg.noFill = 1, cfg.networkError = 0, cfg.timeout = 0;
    SdkWorld s(cfg);
    std::shared_ptr<AppOpenAd> got;
    std::string error;
    AppOpenAd::Load(s.sdk, "open", ScreenOrientation::LandscapeLeft, {},
                    [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> e) {
                      // One callback serves both outcomes: either the ad is set or the error is.
                      // Copying the shared pointer keeps the ad alive after the callback returns.
                      got = ad;
                      if (e) error = e->GetMessage();
                    });
    s.w.seconds(1.1);
    if (fill == 1) {
      ASSERT_TRUE(got);
      EXPECT_EQ(got->orientation(), ScreenOrientation::LandscapeLeft);
      // The ad object first exists when the load has answered, so its handlers can be attached no
      // earlier than here.
      got->OnAdFullScreenContentOpened() += [&] { s.j.add("presented"); };
      got->OnAdImpressionRecorded() += [&] { s.j.add("impression"); };
      got->OnAdFullScreenContentClosed() += [&] { s.j.add("dismissed"); };
      got->Show();
      s.w.seconds(2.1);
      EXPECT_EQ(s.j.take(), (std::vector<std::string>{"presented", "impression", "dismissed"}));
    } else {
      EXPECT_FALSE(got);
      EXPECT_EQ(error, "No fill");
    }
  }
}

TEST(AdsSdk, StartUpReportsTheConfiguredAdaptersInOrder) {
  SdkConfig cfg = SdkWorld::fixed();
  std::string error;
  // Adapters are written as name:state and separated by a bar, and the order given is the order
  // expected in the report.
  ASSERT_TRUE(cfg.set("adapters", "First:0|Second:0|Third:1", error)) << error;
  SdkWorld s(cfg);
  std::vector<std::string> seen;
  s.sdk.Initialize([&](const InitializationStatus& status) {
    for (auto& [name, st] : status.getAdapterStatusMap())
      seen.push_back(name + "=" + std::to_string(int(st.InitializationState)));
  });
  s.w.seconds(0.6);
  EXPECT_EQ(seen, (std::vector<std::string>{"First=0", "Second=0", "Third=1"}));
}

TEST(AdsSdk, SeededRunsAreReproducible) {
  // Each run builds a fresh world and SDK, so nothing carries over and the seed is the one input
  // that differs. Fill, latency and viewer are all left to chance here, unlike in fixed().
  auto run = [](unsigned long long seed) {
    SdkConfig cfg;
    cfg.fill = 0.5;
    cfg.latencyMin = 0.1;
    cfg.latencyMax = 3;
    cfg.viewer = Viewer::Random;
    cfg.seed = seed;
    SdkWorld s(cfg);
    std::vector<std::string> trace;
    InterstitialAd ad(s.sdk, "unit");
    watch(ad, s.j);
    for (int i = 0; i < 12; ++i) {
      ad.LoadAd({});
      // Ends as soon as the ad is loaded, or after 4 seconds, which is beyond the longest latency
      // of 3. A failed load goes on to Show() as well and adds its refusal to the trace.
      s.w.until([&] { return ad.IsLoaded(); }, 4);
      ad.Show();
      s.w.seconds(3);
      // The frame number is that of the end of the round, not of the notice. As the wait above
      // ends on the load, a different latency shifts it, so the trace compares timing as well as
      // outcomes.
      for (auto& l : s.j.take()) trace.push_back(std::to_string(s.w->time().frameCount) + " " + l);
    }
    return trace;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));
}

TEST(AdsSdkConfig, KeysParseAndRejectBadValues) {
  struct Case {
    std::string key, value;
    bool ok;
  } cases[] = {{"fill", "0.25", true},       {"fill", "1.5", false},     {"fill", "lots", false},
               {"viewer", "never", true},    {"viewer", "blink", false}, {"adapters", "A:1|B:0", true},
               {"adapters", "A:2", false},   {"clock", "real", true},    {"seed", "42", true},
               {"seed", "-1", false},        {"colour", "red", false},   {"countdown", "3", true}};
  // The bad values cover a number out of range, text for a number, an unknown viewer, an adapter
  // state other than 0 or 1, a negative seed and an unknown key. A rejection must also explain
  // itself in error.
  for (const auto& c : cases) {
    SdkConfig cfg;
    std::string error;
    EXPECT_EQ(cfg.set(c.key, c.value, error), c.ok) << c.key << "=" << c.value << ": " << error;
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
    }
  }
  SdkConfig cfg;
  std::string error;
  // set() judges a key by itself, so 5 is accepted. It is validate() that refuses it, once the
  // settings are looked at together.
  ASSERT_TRUE(cfg.set("latencyMin", "5", error));
  EXPECT_FALSE(cfg.validate(error));
  std::vector<std::pair<std::string, std::string>> pairs;
  EXPECT_TRUE(splitOverrides("fill=0,viewer=close", pairs, error));
  EXPECT_EQ(pairs.size(), 2u);
  // An entry without an equals sign makes the whole text fail.
  EXPECT_FALSE(splitOverrides("fill", pairs, error));
}

}  // namespace
