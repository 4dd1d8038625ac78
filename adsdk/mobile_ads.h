#pragma once
// The ads SDK stand-in: one per engine (an engine system, made on first use).
// It behaves like a real ad network: a load takes a while and fills or fails
// ("No fill", "Network error", "Timeout"), loaded full-screen ads expire,
// showing a spent or expired ad fails, and every notice is raised on the
// SDK's own worker thread, never on the main thread. Its random source is its
// own and seeded; with the engine clock (headless runs) latency counts on the
// engine's unscaled clock and each frame ends only when every notice due by
// then has been raised, so a seeded run is reproducible.
//
// Who watches a full-screen ad is the configured viewer: a policy (watch to
// the end, close early, never close, fail to show) or, in the window, the
// player with the overlay's close control.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <thread>
#include <vector>

#include "adsdk/config.h"
#include "adsdk/event.h"
#include "adsdk/types.h"
#include "engine/core/engine.h"

namespace adsdk {

// The SDK's published test ad units: requests for them are answered with
// test ads, as for any other unit.
namespace TestAdUnits {
inline constexpr const char* Banner = "adsdk-test-banner-0000";
inline constexpr const char* Interstitial = "adsdk-test-interstitial-0000";
inline constexpr const char* Rewarded = "adsdk-test-rewarded-0000";
inline constexpr const char* AppOpen = "adsdk-test-appopen-0000";
inline constexpr const char* MediumRectangle = "adsdk-test-mrec-0000";
}  // namespace TestAdUnits

namespace detail {
struct FullScreenCore;
struct BannerCore;
class Overlay;
}  // namespace detail

class BannerView;

class MobileAds : public kv::EngineSystem {
 public:
  explicit MobileAds(kv::Engine& engine);
  ~MobileAds() override;
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  static MobileAds& Of(kv::Engine& engine) { return engine.system<MobileAds>(); }

  // Main thread. Reseeds the random source with config.seed.
  void configure(const SdkConfig& config);
  const SdkConfig& config() const { return config_; }
  void setViewer(Viewer viewer) { config_.viewer = viewer; }
  // Draw full-screen ads and banners over the game (the window turns it on).
  void setOverlay(bool on);
  bool overlay() const { return overlayOn_; }

  // Starts the SDK; onComplete gets the adapter report on the worker thread
  // after the start-up latency.
  void Initialize(std::function<void(const InitializationStatus&)> onComplete);

  // The application-state notifier: Background / Foreground on the worker
  // thread, from the engine's pause state (window focus, and the pair around
  // each full-screen ad).
  Event<AppState> AppStateChanged;

  // The SDK's clock in seconds (main thread).
  double now() const;
  // Screen density: dpi / 160.
  float density() const;
  kv::Engine& engine() { return engine_; }

  // What has happened so far (any thread).
  struct Stats {
    int loads = 0, fills = 0, loadFailures = 0;
    int shows = 0, showFailures = 0, rewards = 0, closes = 0;
    // Showings by format (shows counts these and the advertiser pages of tapped banners).
    int interstitials = 0, rewardedShows = 0, appOpens = 0;
  };
  Stats stats() const;

  // The full-screen ad on screen now, if any (main thread).
  bool isShowing() const { return static_cast<bool>(showing_); }
  std::optional<Format> showingFormat() const;
  // Seconds the showing ad has been up (0 when none).
  double showingElapsed() const;
  // The close control: ends the showing ad (main thread).
  void closeShowing();
  // While a full-screen ad shows it takes the input; the back key (or the
  // desktop's pause key) closes it where the ad allows: any but a rewarded
  // ad whose reward is not yet earned.
  bool backKeyCloses() const;
  // The player taps a banner: its advertiser page opens full-screen.
  void tapBanner(BannerView& view);
  void tapBanner(int bannerId);

  // Blocks until every notice due by now has been raised (main thread).
  void settle();

  void endOfFrame() override;

  // ---- for the ad objects (main thread unless noted) ----
  struct LoadDraw {
    bool filled = false;
    double delay = 0;
    AdError error;
  };
  LoadDraw drawLoad();
  // Raises fn on the worker thread once the SDK clock reaches due.
  void deliver(double due, std::function<void()> fn);
  void deliverNow(std::function<void()> fn) { deliver(now(), std::move(fn)); }
  // Puts a loaded ad on screen, or says why it cannot.
  std::optional<AdError> beginShowing(const std::shared_ptr<detail::FullScreenCore>& core, int number);
  void countLoad(bool filled);
  void countShowFailure();
  void trackBanner(const std::shared_ptr<detail::BannerCore>& banner);
  std::vector<std::shared_ptr<detail::BannerCore>> banners();

 private:
  struct Timed {
    double due;
    std::uint64_t seq;
    std::function<void()> fn;
    bool operator>(const Timed& o) const { return due != o.due ? due > o.due : seq > o.seq; }
  };
  struct Showing {
    std::shared_ptr<detail::FullScreenCore> core;
    std::shared_ptr<detail::BannerCore> banner;  // a landing page's banner
    Format format = Format::Interstitial;
    double startedAt = 0;
    Viewer viewer = Viewer::Watch;
    int number = 0;  // the ad object's showing number
    bool rewardSent = false;
    bool lateReward = false;
  };

  void run();
  double workerNow() const;  // under mutex_
  void tickShowing();
  void finishShowing();
  void open(Showing s);

  kv::Engine& engine_;
  SdkConfig config_;
  std::mt19937_64 random_;
  bool overlayOn_ = false;
  std::unique_ptr<detail::Overlay> overlayView_;
  int pauseToken_ = 0;

  std::optional<Showing> showing_;
  std::vector<std::weak_ptr<detail::BannerCore>> banners_;
  int lastBannerId_ = 0;

  mutable std::mutex statsMutex_;
  Stats stats_;

  // worker
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::priority_queue<Timed, std::vector<Timed>, std::greater<Timed>> queue_;
  std::uint64_t seq_ = 0;
  double published_ = 0;      // the engine clock as the main thread last published it
  double idleAt_ = -1;        // the worker has raised everything due by this time
  bool delivering_ = false;
  bool stop_ = false;
  std::atomic<bool> realClock_{false};
  const std::chrono::steady_clock::time_point realStart_ = std::chrono::steady_clock::now();
  std::thread worker_;
};

}  // namespace adsdk
