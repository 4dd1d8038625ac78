/*
 * Runs the simulated ad network: it draws load outcomes, keeps the one full-screen showing and
 * raises notices on a worker thread. The main thread puts timed functions into a queue guarded by
 * mutex_, and the worker takes them out once its clock reaches their due time. On the engine clock
 * the worker only sees the time that settle publishes, so endOfFrame advances the showing first
 * and then waits for the notices due. Showing state and random draws belong to the main thread,
 * while counters have a mutex of their own.
 */
#include "adsdk/mobile_ads.h"

#include <algorithm>
#include <exception>

#include "adsdk/ads.h"
#include "adsdk/overlay.h"
#include "engine/services/services.h"
#include "engine/services/system_info.h"

namespace adsdk {

MobileAds::MobileAds(kv::Engine& engine) : engine_(engine), random_(config_.seed) {
  pauseToken_ = engine_.onApplicationPause([this](bool paused) {
    const AppState state = paused ? AppState::Background : AppState::Foreground;
    deliverNow([this, state] { AppStateChanged.raise(state); });
  });
  // The first published time has to be in place before the worker starts, since the worker reads
  // it straight away.
  published_ = engine_.time().unscaledTime;
  worker_ = std::thread([this] { run(); });
}

// The listener goes first so that no pause change queues more work. The worker still raises what
// is already due before it stops; later entries are discarded with the queue.
MobileAds::~MobileAds() {
  engine_.removeApplicationPauseListener(pauseToken_);
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void MobileAds::configure(const SdkConfig& config) {
  config_ = config;
  random_.seed(config_.seed);
  realClock_.store(config_.clock == ClockSource::Real);
  // On the engine clock the worker sleeps without a timeout, so a change to the real clock has to
  // wake it.
  wake_.notify_all();
}

void MobileAds::setOverlay(bool on) {
  overlayOn_ = on;
  if (!on) overlayView_.reset();
}

// ---------------------------------------------------------------- clock

double MobileAds::now() const {
  if (realClock_.load())
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
  return engine_.time().unscaledTime;
}

// The worker must not read engine time while the main thread advances it, so it uses the published
// copy. If 10.00 is published, a notice due at 10.02 waits for the next settle.
double MobileAds::workerNow() const {
  if (realClock_.load())
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - realStart_).count();
  return published_;
}

float MobileAds::density() const {
  return engine_.services().systemInfo ? engine_.services().systemInfo->screenDpi() / 160.0f : 1.0f;
}

// ---------------------------------------------------------------- worker

void MobileAds::deliver(double due, std::function<void()> fn) {
  {
    std::lock_guard lock(mutex_);
    // The sequence number breaks ties, so notices with the same due time are raised in the order
    // they were queued.
    queue_.push(Timed{due, ++seq_, std::move(fn)});
  }
  wake_.notify_all();
}

void MobileAds::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    const double t = workerNow();
    if (!queue_.empty() && queue_.top().due <= t) {
      // The queue's top is const, but moving out only the function leaves due and seq, which order
      // the heap, intact for pop.
      std::function<void()> fn = std::move(const_cast<Timed&>(queue_.top()).fn);
      queue_.pop();
      // Set before unlocking so that settle does not take an empty queue for finished work. The
      // lock is released because a handler may queue more notices.
      delivering_ = true;
      lock.unlock();
      // An exception leaving the thread function would terminate the process, so it is logged and
      // the loop goes on.
      try {
        fn();
      } catch (const std::exception& e) {
        engine_.log().error(std::string("Ads SDK: a notice handler threw: ") + e.what());
      } catch (...) {
        engine_.log().error("Ads SDK: a notice handler threw");
      }
      lock.lock();
      delivering_ = false;
      continue;
    }
    if (stop_) break;
    idleAt_ = t;
    idle_.notify_all();
    if (realClock_.load() && !queue_.empty()) {
      // Sleeps until the next due time but at most 0.05 seconds: a notice 2 seconds away is
      // checked repeatedly, one 0.01 away is waited for directly.
      const auto wait = std::chrono::duration<double>(queue_.top().due - t);
      wake_.wait_for(lock, std::min(wait, std::chrono::duration<double>(0.05)));
    } else if (realClock_.load()) {
      wake_.wait_for(lock, std::chrono::milliseconds(50));
    } else {
      wake_.wait(lock);
    }
  }
}

// Also waits for notices that handlers queue in the meantime if they are due by the target. It
// must not be called from a handler, which would wait for its own delivery to end.
void MobileAds::settle() {
  std::unique_lock lock(mutex_);
  if (!realClock_.load()) published_ = engine_.time().unscaledTime;
  const double target = workerNow();
  // Discards the earlier idle mark, so the worker has to make a new pass and confirm the target
  // time itself.
  idleAt_ = -1;
  wake_.notify_all();
  idle_.wait(lock, [&] {
    const bool dueLeft = !queue_.empty() && queue_.top().due <= target;
    return !delivering_ && !dueLeft && idleAt_ >= target;
  });
}

// ---------------------------------------------------------------- start-up

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  // The report is built now, so a later configure does not change what onComplete receives.
  InitializationStatus status;
  for (const auto& [name, state] : config_.adapters)
    status.adapters.emplace_back(name, AdapterStatus{state, state == AdapterState::Ready ? "Ready" : "Not ready"});
  deliver(now() + config_.startupLatency, [status, onComplete = std::move(onComplete)] {
    if (onComplete) onComplete(status);
  });
}

// ---------------------------------------------------------------- loads

MobileAds::LoadDraw MobileAds::drawLoad() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  LoadDraw d;
  // With the range 0.5 to 2.0, a draw of 0.5 gives a delay of 1.25 seconds.
  d.delay = config_.latencyMin + unit(random_) * (config_.latencyMax - config_.latencyMin);
  d.filled = unit(random_) < config_.fill;
  if (d.filled) return d;
  const double total = config_.noFill + config_.networkError + config_.timeout;
  // Weights 6, 3 and 1 total 10: a pick of 5 is no fill, 7 a network error and 9.5 a timeout,
  // which replaces the drawn delay. Weights totalling zero give no fill.
  const double pick = unit(random_) * (total > 0 ? total : 1);
  if (total <= 0 || pick < config_.noFill) {
    d.error = {ErrorCode::NoFill, "No fill"};
  } else if (pick < config_.noFill + config_.networkError) {
    d.error = {ErrorCode::NetworkError, "Network error"};
  } else {
    d.error = {ErrorCode::Timeout, "Timeout"};
    d.delay = config_.timeoutAfter;
  }
  return d;
}

// Counted when the load is requested, so a load that is later replaced or destroyed stays in the
// totals.
void MobileAds::countLoad(bool filled) {
  std::lock_guard lock(statsMutex_);
  ++stats_.loads;
  ++(filled ? stats_.fills : stats_.loadFailures);
}

void MobileAds::countShowFailure() {
  std::lock_guard lock(statsMutex_);
  ++stats_.showFailures;
}

MobileAds::Stats MobileAds::stats() const {
  std::lock_guard lock(statsMutex_);
  return stats_;
}

// Ids start at 1, leaving a core's initial 0 unmatched. The list holds weak pointers and does not
// keep a banner alive.
void MobileAds::trackBanner(const std::shared_ptr<detail::BannerCore>& banner) {
  banner->id = ++lastBannerId_;
  banners_.push_back(banner);
}

std::vector<std::shared_ptr<detail::BannerCore>> MobileAds::banners() {
  std::vector<std::shared_ptr<detail::BannerCore>> out;
  // One pass both collects the live banners and drops entries whose core is gone or destroyed.
  std::erase_if(banners_, [&](const std::weak_ptr<detail::BannerCore>& w) {
    auto b = w.lock();
    if (!b || b->destroyed.load()) return true;
    out.push_back(std::move(b));
    return false;
  });
  return out;
}

// ---------------------------------------------------------------- showing

std::optional<AdError> MobileAds::beginShowing(const std::shared_ptr<detail::FullScreenCore>& core, int number) {
  // Refused before any random draw, so a blocked show does not shift the seeded sequence.
  if (showing_) return AdError{ErrorCode::AnotherAdShowing, "Another ad is showing"};
  Viewer viewer = config_.viewer;
  if (viewer == Viewer::Random) {
    static constexpr Viewer kPicks[] = {Viewer::Watch, Viewer::Close, Viewer::Fail};
    viewer = kPicks[std::uniform_int_distribution<int>(0, 2)(random_)];
  }
  if (viewer == Viewer::Fail) return AdError{ErrorCode::ViewerFailed, "The ad could not be shown"};
  Showing s;
  s.core = core;
  s.number = number;
  s.format = core->format;
  s.viewer = viewer;
  if (core->format == Format::Rewarded)
    s.lateReward = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < config_.lateReward;
  open(std::move(s));
  return std::nullopt;
}

void MobileAds::tapBanner(BannerView& view) { tapBanner(view.core()->id); }

// A hidden or unloaded banner, or one tapped during another showing, ignores the tap. Even with
// the Never viewer the page closes after closeAfter seconds.
void MobileAds::tapBanner(int bannerId) {
  std::shared_ptr<detail::BannerCore> banner;
  for (auto& b : banners())
    if (b->id == bannerId) banner = b;
  if (!banner || showing_ || !banner->visible()) return;
  Showing s;
  s.banner = banner;
  s.format = Format::LandingPage;
  // A page the player opened stays until the player (or a closing policy) leaves it.
  s.viewer = config_.viewer == Viewer::Player ? Viewer::Player : Viewer::Close;
  open(std::move(s));
}

void MobileAds::open(Showing s) {
  s.startedAt = now();
  {
    std::lock_guard lock(statsMutex_);
    ++stats_.shows;
    if (s.format == Format::Interstitial) ++stats_.interstitials;
    if (s.format == Format::Rewarded) ++stats_.rewardedShows;
    if (s.format == Format::AppOpen) ++stats_.appOpens;
  }
  if (s.core) {
    auto core = s.core;
    // Queued before the engine is paused, so Opening and Impression reach handlers ahead of the
    // Background state that the pause raises.
    deliverNow([core] {
      core->Opening.raise();
      core->Impression.raise();
    });
  } else if (s.banner) {
    auto banner = s.banner;
    deliverNow([banner] { banner->Opening.raise(); });
  }
  showing_ = std::move(s);
  if (overlayOn_) {
    if (!overlayView_) overlayView_ = std::make_unique<detail::Overlay>(*this);
    overlayView_->openFullScreen(showing_->format, showing_->core ? showing_->core->adUnitId : showing_->banner->adUnitId);
  }
  // The game goes to the background while the ad covers it, as on a phone,
  // and the ad takes the keys, touches and pad.
  engine_.input().setCaptured(true);
  engine_.setApplicationPaused(true);
}

std::optional<Format> MobileAds::showingFormat() const {
  if (!showing_) return std::nullopt;
  return showing_->format;
}

double MobileAds::showingElapsed() const { return showing_ ? now() - showing_->startedAt : 0.0; }

// Does not ask whether a reward is due: a rewarded ad closed here before the countdown ends gives
// none.
void MobileAds::closeShowing() {
  if (showing_) finishShowing();
}

void MobileAds::tickShowing() {
  if (!showing_) return;
  const kv::Input& in = engine_.input();
  // Runs before the reward step, so on the frame where the countdown completes the key does not
  // yet close a rewarded ad.
  if ((in.capturedKeyDown(kv::Key::Escape) || in.capturedKeyDown(kv::Key::Pause)) && backKeyCloses()) {
    finishShowing();
    return;
  }
  Showing& s = *showing_;
  const double elapsed = now() - s.startedAt;
  const bool watched = elapsed >= config_.countdown;
  // rewardSent means earned, even when the notice is held back until after the close. It keeps the
  // reward from being counted again on the next frame.
  if (s.format == Format::Rewarded && watched && !s.rewardSent) {
    s.rewardSent = true;
    {
      std::lock_guard lock(statsMutex_);
      ++stats_.rewards;
    }
    if (!s.lateReward) {
      auto core = s.core;
      Reward reward{config_.rewardType, config_.rewardAmount, s.number};
      deliverNow([core, reward] { core->EarnedReward.raise(reward); });
    }
  }
  if (overlayView_ && overlayOn_) overlayView_->update(s.format, elapsed, config_.countdown, s.rewardSent);
  // With closeAfter 1 and countdown 5, the Close viewer leaves at 1 second without a reward. Never
  // and Player do not close by time.
  const bool close = (s.viewer == Viewer::Watch && watched) || (s.viewer == Viewer::Close && elapsed >= config_.closeAfter);
  if (close) finishShowing();
}

// Needs a current showing. It is cleared before the engine resumes, so code reacting to the resume
// finds no ad showing.
void MobileAds::finishShowing() {
  Showing s = std::move(*showing_);
  showing_.reset();
  {
    std::lock_guard lock(statsMutex_);
    ++stats_.closes;
  }
  if (s.core) {
    auto core = s.core;
    deliverNow([core] { core->Closed.raise(); });
    if (s.rewardSent && s.lateReward) {
      Reward reward{config_.rewardType, config_.rewardAmount, s.number};
      // A close at 10.0 with a delay of 0.3 raises the reward at 10.3, still with this showing's
      // number.
      deliver(now() + config_.lateRewardDelay, [core, reward] { core->EarnedReward.raise(reward); });
    }
  } else if (s.banner) {
    auto banner = s.banner;
    deliverNow([banner] { banner->Closed.raise(); });
  }
  if (overlayView_) overlayView_->closeFullScreen();
  engine_.input().setCaptured(false);
  engine_.setApplicationPaused(false);
}

bool MobileAds::backKeyCloses() const {
  // A rewarded ad is only left by its skip control until its reward is earned.
  return showing_ && (showing_->format != Format::Rewarded || showing_->rewardSent);
}

// Settling last lets notices queued by this frame's tick go out within the same frame. On the real
// clock the frame does not wait for the worker.
void MobileAds::endOfFrame() {
  tickShowing();
  if (overlayOn_) {
    if (!overlayView_) overlayView_ = std::make_unique<detail::Overlay>(*this);
    overlayView_->updateBanners(banners());
  }
  if (!realClock_.load()) settle();
}

}  // namespace adsdk
