#pragma once
// The SDK's drawing in the window, made of engine UI objects that survive
// scene loads: a full-screen ad (a generated test-ad picture naming the
// format, the countdown, the close control) and every visible banner as a
// labelled strip at its position and size. Canvas units are screen pixels.
#include <memory>
#include <string>
#include <vector>

#include "adsdk/types.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace adsdk {

class MobileAds;

namespace detail {

struct BannerCore;

// The overlay's controls: the close control and taps on banner strips.
class OverlayControls : public kv::Component {
 public:
  OverlayControls();
  MobileAds* sdk = nullptr;
  void CloseAd();
  void TapBanner(int id);
};

class Overlay {
 public:
  static constexpr int kSortingOrder = 30000;

  explicit Overlay(MobileAds& sdk);
  ~Overlay();

  void openFullScreen(Format format, const std::string& adUnitId);
  void update(Format format, double elapsed, double countdown, bool rewardEarned);
  void closeFullScreen();
  void updateBanners(const std::vector<std::shared_ptr<BannerCore>>& banners);

 private:
  kv::GameObject& root();

  MobileAds& sdk_;
  kv::Ref<kv::GameObject> root_;
  kv::Ref<OverlayControls> controls_;
  kv::Ref<kv::GameObject> fullScreen_;
  kv::Ref<kv::Text> countdown_, closeCaption_;
  struct Strip {
    int id;
    kv::Ref<kv::GameObject> object;
  };
  std::vector<Strip> strips_;
};

// The generated picture of a test ad: a diagonal-striped card in the
// format's colour.
std::shared_ptr<kv::Texture> testAdPicture(Format format, int width, int height);

}  // namespace detail
}  // namespace adsdk
