#pragma once
// The SDK's ad objects: banner views, interstitials, rewarded ads and app-open
// ads. Create, load, show and destroy them on the main thread; their notices
// are raised on the SDK's worker thread.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "adsdk/event.h"
#include "adsdk/mobile_ads.h"
#include "adsdk/types.h"

namespace adsdk {

namespace detail {

// What every full-screen format shares: its load state and its notices.
struct FullScreenCore : std::enable_shared_from_this<FullScreenCore> {
  FullScreenCore(MobileAds& s, Format f, std::string id) : sdk(&s), format(f), adUnitId(std::move(id)) {}

  MobileAds* sdk;
  const Format format;
  const std::string adUnitId;
  std::atomic<int> generation{0};   // bumped by each load and by destroy
  std::atomic<bool> loaded{false};  // set once the loaded notice has been raised
  std::atomic<bool> destroyed{false};
  std::atomic<double> expiresAt{0};
  bool loading = false;  // main thread
  bool shown = false;    // main thread
  int showings = 0;      // main thread: Show() calls so far

  Event<> Loaded;
  Event<AdError> FailedToLoad;
  Event<> Opening;
  Event<> Impression;
  Event<Reward> EarnedReward;
  Event<> Closed;
  Event<AdError> FailedToShow;

  // Starts a load; onDone (worker thread) hears the outcome after the notices.
  void load(std::function<void(bool filled, const AdError&)> onDone = {});
  // Whether a show now would put the ad on screen: loaded, not shown, not expired.
  bool showable() const;
  // Returns the number of this showing (its reward notice carries it).
  int show();
  void destroy();
};

struct BannerCore {
  BannerCore(MobileAds& s, std::string id, AdSize sz, AdPosition pos)
      : sdk(&s), adUnitId(std::move(id)), size(std::move(sz)), position(pos) {}

  MobileAds* sdk;
  const std::string adUnitId;
  const AdSize size;
  AdPosition position;           // main thread
  bool hidden = false;           // main thread
  std::atomic<int> generation{0};
  std::atomic<bool> loaded{false};
  std::atomic<bool> destroyed{false};
  int id = 0;                    // the overlay's handle for a tap

  Event<> Loaded;
  Event<AdError> FailedToLoad;
  Event<> Opening;
  Event<> Closed;

  bool visible() const { return loaded.load() && !hidden && !destroyed.load(); }
  float widthInPixels() const;
  float heightInPixels() const;
};

}  // namespace detail

class BannerView {
 public:
  BannerView(MobileAds& sdk, const std::string& adUnitId, AdSize size, AdPosition position);

  // Loads (again) with a request; once loaded the view shows itself unless hidden.
  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  void Destroy();
  float GetWidthInPixels() const { return core_->widthInPixels(); }
  float GetHeightInPixels() const { return core_->heightInPixels(); }
  AdPosition position() const { return core_->position; }
  bool IsVisible() const { return core_->visible(); }
  bool IsLoaded() const { return core_->loaded.load(); }

  Event<>& OnBannerAdLoaded() { return core_->Loaded; }
  Event<AdError>& OnBannerAdLoadFailed() { return core_->FailedToLoad; }
  Event<>& OnAdFullScreenContentOpened() { return core_->Opening; }  // the page a tap opens
  Event<>& OnAdFullScreenContentClosed() { return core_->Closed; }

  const std::shared_ptr<detail::BannerCore>& core() const { return core_; }

 private:
  std::shared_ptr<detail::BannerCore> core_;
};

// Interstitials and rewarded ads: create, register, load, show.
class FullScreenAd {
 public:
  void LoadAd(const AdRequest& request) { (void)request; core_->load(); }
  // Loaded, not yet shown and not expired: a show now would put it on screen.
  bool IsLoaded() const { return core_->showable(); }
  // Puts the ad on screen; a spent, expired or unloaded ad fails to show.
  // Returns the number of this showing (1 = the object's first), which its
  // reward notice carries.
  int Show() { return core_->show(); }
  void Destroy() { core_->destroy(); }
  const std::string& adUnitId() const { return core_->adUnitId; }

  Event<>& OnAdLoaded() { return core_->Loaded; }
  Event<AdError>& OnAdFailedToLoad() { return core_->FailedToLoad; }
  Event<>& OnAdOpening() { return core_->Opening; }
  Event<>& OnAdClosed() { return core_->Closed; }
  Event<AdError>& OnAdFailedToShow() { return core_->FailedToShow; }

 protected:
  FullScreenAd(MobileAds& sdk, Format format, const std::string& adUnitId)
      : core_(std::make_shared<detail::FullScreenCore>(sdk, format, adUnitId)) {}
  std::shared_ptr<detail::FullScreenCore> core_;
};

class InterstitialAd : public FullScreenAd {
 public:
  InterstitialAd(MobileAds& sdk, const std::string& adUnitId) : FullScreenAd(sdk, Format::Interstitial, adUnitId) {}
};

class RewardedAd : public FullScreenAd {
 public:
  RewardedAd(MobileAds& sdk, const std::string& adUnitId) : FullScreenAd(sdk, Format::Rewarded, adUnitId) {}
  // Raised when the ad has been watched to the end.
  Event<Reward>& OnUserEarnedReward() { return core_->EarnedReward; }
};

class AppOpenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
  // Loads an app-open ad; callback runs on the worker thread with the ad or an error.
  static void Load(MobileAds& sdk, const std::string& adUnitId, ScreenOrientation orientation,
                   const AdRequest& request, LoadCallback callback);

  void Show() { core_->show(); }
  void Destroy() { core_->destroy(); }
  bool destroyed() const { return core_->destroyed.load(); }
  ScreenOrientation orientation() const { return orientation_; }

  Event<>& OnAdFullScreenContentClosed() { return core_->Closed; }   // dismissed
  Event<AdError>& OnAdFullScreenContentFailed() { return core_->FailedToShow; }
  Event<>& OnAdFullScreenContentOpened() { return core_->Opening; }  // presented
  Event<>& OnAdImpressionRecorded() { return core_->Impression; }

  AppOpenAd(std::shared_ptr<detail::FullScreenCore> core, ScreenOrientation o) : core_(std::move(core)), orientation_(o) {}

 private:
  std::shared_ptr<detail::FullScreenCore> core_;
  ScreenOrientation orientation_;
};

}  // namespace adsdk
