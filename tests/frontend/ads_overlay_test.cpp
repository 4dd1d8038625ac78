// The ads SDK's drawing in a real window (under Xvfb): a loaded banner is a
// labelled strip at its position, a full-screen ad covers the game with its
// test-ad picture and text, and the close control under the mouse ends it.
#include <SDL.h>

#include <gtest/gtest.h>

#include "adsdk/ads.h"
#include "adsdk/mobile_ads.h"
#include "frontend/window.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

// Counts the pixels in a half-open rectangle that satisfy pred. y runs upwards from the bottom
// while rows are read top first, so in an image 720 high y = 0 reads row 719. The rectangle is
// clamped to the image, so one that reaches outside counts only the part inside.
int countPixels(const RgbaImage& img, int x0, int y0, int x1, int y1, bool (*pred)(const unsigned char*)) {
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x)
      if (pred(&img.pixels[(static_cast<std::size_t>(img.height - 1 - y) * img.width + x) * 4])) ++n;
  return n;
}

// The upper bound on blue keeps pure white out of the count: 255 is not below 235.
bool stripColour(const unsigned char* p) { return p[0] > 220 && p[1] > 215 && p[2] > 190 && p[2] < 235; }
// Blue must lead red by more than 60, which greys and white cannot do.
bool adBlue(const unsigned char* p) { return p[2] > 120 && p[2] > p[0] + 60 && p[1] > 60; }
bool white(const unsigned char* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }

TEST(AdsOverlay, BannerStripFullScreenAdAndItsCloseControl) {
  KV_NEEDS_DISPLAY();
  kv::test::TestWorld world;
  WindowOptions o;
  o.sound = false;
  o.vsync = false;
  o.maxFrameRate = 0;
  Window window(world.engine(), o);
  auto& sdk = adsdk::MobileAds::Of(world.engine());
  adsdk::SdkConfig c;
  // A fill of 1 and equal latency bounds take chance out of the loading: the 20 frames below
  // advance 20/60 = 0.33, well past the latency of 0.1.
  c.fill = 1;
  c.latencyMin = c.latencyMax = 0.1;
  c.viewer = adsdk::Viewer::Player;
  sdk.configure(c);
  sdk.setOverlay(true);
  // Presents before each frame except the first, so the last frame rendered is still unpresented
  // when shot() reads it. Reading after a buffer swap could return undefined contents.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      if (i > 0) window.present();
      window.pollEvents();
      world.engine().frame(1.0 / 60.0);
      window.render();
    }
  };
  auto shot = [&] {
    RgbaImage img = window.readPixels();
    window.present();
    return img;
  };

  adsdk::BannerView banner(sdk, "strip", adsdk::AdSize::Banner(), adsdk::AdPosition::Top);
  adsdk::InterstitialAd ad(sdk, "cover");
  banner.LoadAd({});
  ad.LoadAd({});
  frames(20);
  ASSERT_TRUE(banner.IsVisible() && ad.IsLoaded());
  frames(2);
  RgbaImage img = shot();
  const int w = img.width, h = img.height;
  const int bw = static_cast<int>(banner.GetWidthInPixels()), bh = static_cast<int>(banner.GetHeightInPixels());
  EXPECT_GT(countPixels(img, w / 2 - bw / 2, h - bh, w / 2 + bw / 2, h, stripColour), bw * bh / 2)
      << "the banner strip at the top centre";
  // The margin of 2 pixels allows for rounding at the strip's lower edge.
  EXPECT_EQ(countPixels(img, 0, 0, w, h - bh - 2, stripColour), 0) << "nowhere else";

  ad.Show();
  frames(3);
  img = shot();
  EXPECT_GT(countPixels(img, 0, 0, w, h, adBlue), w * h / 2) << "the interstitial's picture covers the game";
  EXPECT_GT(countPixels(img, w / 4, h / 2, 3 * w / 4, 3 * h / 4, white), 500) << "its title names the format";
  EXPECT_TRUE(sdk.isShowing());

  // The close control sits at the top right.
  const kv::Vec2 close{static_cast<float>(w) - h * 0.03f - h * 0.21f, static_cast<float>(h) - h * 0.03f - h * 0.045f};
  // Press and release go out separately with two frames after each, so the overlay sees the button
  // down before it sees it up. No shot() follows here, so the loop presents the last frame itself.
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = static_cast<int>(close.x);
    // close is measured from the bottom and SDL's mouse from the top. With h = 720, close.y is 720
    // - 21.6 - 32.4 = 666, so the event's y is 719 - 666 = 53.
    e.button.y = h - 1 - static_cast<int>(close.y);
    SDL_PushEvent(&e);
    frames(2);
    window.present();
  }
  EXPECT_FALSE(sdk.isShowing()) << "the close control ended the ad";
  EXPECT_EQ(sdk.stats().closes, 1);
  frames(3);
  img = shot();
  EXPECT_LT(countPixels(img, 0, 0, w, h, adBlue), w * h / 20);
}

}  // namespace
}  // namespace frontend
