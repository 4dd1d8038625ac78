/*
 * Turns calls on ad objects into immediate state changes and later notices. Each load draws its
 * outcome up front and queues the answer with MobileAds for the worker thread, where a generation
 * number decides whether it still counts. The public objects share a core with those queued
 * answers, so the core lives until they have run. A full-screen ad is spent by one showing and can
 * expire, while a banner stays visible for as long as its flags allow.
 */
#include "adsdk/ads.h"

#include <cmath>

namespace adsdk {
namespace detail {

void FullScreenCore::load(std::function<void(bool, const AdError&)> onDone) {
  if (destroyed.load()) return;
  const int gen = ++generation;
  loaded.store(false);
  shown = false;
  loading = true;
  const MobileAds::LoadDraw draw = sdk->drawLoad();
  const double due = sdk->now() + draw.delay;
  // Expiry runs from the moment the answer is due, not from this call: a delay of 2 and an expiry
  // of 3600 end 3602 seconds from now.
  expiresAt.store(due + sdk->config().expiry);
  auto self = shared_from_this();
  sdk->countLoad(draw.filled);
  sdk->deliver(due, [self, gen, draw, onDone = std::move(onDone)] {
    // A newer load or a destroy replaced this one: its answer is dropped.
    if (self->generation.load() != gen || self->destroyed.load()) return;
    if (draw.filled) {
      // Handlers run before the flag is set, so a Loaded handler still finds the ad not showable;
      // onDone runs after it.
      self->Loaded.raise();
      self->loaded.store(true);
    } else {
      self->FailedToLoad.raise(draw.error);
    }
    if (onDone) onDone(draw.filled, draw.error);
  });
}

bool FullScreenCore::showable() const {
  return loaded.load() && !shown && !destroyed.load() && sdk->now() < expiresAt.load();
}

// Failed calls use up a number too: one failure followed by a success makes the good showing
// number 2.
int FullScreenCore::show() {
  const int number = ++showings;
  auto self = shared_from_this();
  auto fail = [&](AdError error) {
    sdk->countShowFailure();
    sdk->deliverNow([self, error] { self->FailedToShow.raise(error); });
    return number;
  };
  if (destroyed.load()) return fail({ErrorCode::NotReady, "The ad was destroyed"});
  // Must come before the loaded test, because a successful show clears loaded and a second call
  // would otherwise report NotReady.
  if (shown) return fail({ErrorCode::AlreadyShown, "The ad was already shown"});
  if (!loaded.load()) return fail({ErrorCode::NotReady, "The ad is not ready"});
  if (sdk->now() >= expiresAt.load()) {
    shown = true;
    loaded.store(false);
    return fail({ErrorCode::Expired, "The ad has expired"});
  }
  if (auto why = sdk->beginShowing(self, number)) {
    // A viewer failure spends the ad, but an ad refused because another is showing stays loaded
    // for a later try.
    if (why->code == ErrorCode::ViewerFailed) {
      shown = true;
      loaded.store(false);
    }
    return fail(*why);
  }
  shown = true;
  loaded.store(false);
  return number;
}

void FullScreenCore::destroy() {
  destroyed.store(true);
  ++generation;
  loaded.store(false);
}

float BannerCore::widthInPixels() const {
  if (size.fullWidth) return static_cast<float>(sdk->engine().screen().width);
  // At 420 dpi the density is 2.625, so a width of 320 becomes 840 pixels.
  return std::round(static_cast<float>(size.width) * sdk->density());
}

float BannerCore::heightInPixels() const { return std::round(static_cast<float>(size.height) * sdk->density()); }

}  // namespace detail

// ---------------------------------------------------------------- banner

BannerView::BannerView(MobileAds& sdk, const std::string& adUnitId, AdSize size, AdPosition position)
    : core_(std::make_shared<detail::BannerCore>(sdk, adUnitId, std::move(size), position)) {
  sdk.trackBanner(core_);
}

// Clearing loaded hides the banner until the new answer arrives, and a failed reload leaves it
// hidden.
void BannerView::LoadAd(const AdRequest& /*request*/) {
  if (core_->destroyed.load()) return;
  const int gen = ++core_->generation;
  core_->loaded.store(false);
  MobileAds& sdk = *core_->sdk;
  const MobileAds::LoadDraw draw = sdk.drawLoad();
  sdk.countLoad(draw.filled);
  auto core = core_;
  sdk.deliver(sdk.now() + draw.delay, [core, gen, draw] {
    if (core->generation.load() != gen || core->destroyed.load()) return;
    if (draw.filled) {
      core->loaded.store(true);  // the view appears by itself unless hidden
      core->Loaded.raise();
    } else {
      core->FailedToLoad.raise(draw.error);
    }
  });
}

void BannerView::Show() { core_->hidden = false; }
void BannerView::Hide() { core_->hidden = true; }
void BannerView::SetPosition(AdPosition position) { core_->position = position; }

void BannerView::Destroy() {
  core_->destroyed.store(true);
  ++core_->generation;
}

// ---------------------------------------------------------------- app open

void AppOpenAd::Load(MobileAds& sdk, const std::string& adUnitId, ScreenOrientation orientation,
                     const AdRequest& /*request*/, LoadCallback callback) {
  auto core = std::make_shared<detail::FullScreenCore>(sdk, Format::AppOpen, adUnitId);
  std::weak_ptr<detail::FullScreenCore> weak = core;
  // The queued answer owns the core while this runs, so the weak pointer can still be locked here.
  core->load([weak, orientation, callback = std::move(callback)](bool filled, const AdError& error) {
    auto c = weak.lock();
    if (!callback || !c) return;
    if (filled) callback(std::make_shared<AppOpenAd>(c, orientation), std::nullopt);
    else callback(nullptr, error);
  });
}

}  // namespace adsdk
