// Banner backdrops by density and position, in the canvas's units, and the
// native ad panel's swap of the banners.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/ads/custom_native_controller.h"
#include "tests/game/ads/ads_world.h"

namespace {

using adstest::AdsWorld;

// The expected factors are dpi / 160, rounded. 240 gives 1.5 and becomes 2, 400 gives 2.5 and also
// becomes 2, 560 gives 3.5 and becomes 4, and 96 gives 0.6 and becomes 1.
TEST(BgManagerBackdrops, DensityFactorRoundsHalvesToEven) {
  struct Case {
    float dpi;
    int factor;
  } cases[] = {{160, 1}, {240, 2}, {320, 2}, {400, 2}, {480, 3}, {96, 1}, {560, 4}};
  for (const auto& c : cases) EXPECT_EQ(BgManager::densityFactor(c.dpi), c.factor) << c.dpi;
}

// At 480 dpi the factor is 3. A 960 x 150 banner gets a backdrop of 1110 x 210, a native one 1110
// x 180. On a screen 1440 high each canvas unit covers two pixels, so 1110 x 210 becomes 555 x
// 105. Positions 1 and 6 have no backdrop.
TEST(BgManagerBackdrops, SizedByDensityAtTheBannersPositionInCanvasUnits) {
  struct Case {
    int screenHeight;
    int position;
    bool native;
    kv::Vec2 size;  // canvas units; the canvas is 720 high
    const char* shown;
  } cases[] = {
      {720, 0, false, {1110, 210}, "Top"},       {720, 3, false, {1110, 210}, "TopRight"},
      {720, 4, true, {1110, 180}, "BottomLeft"}, {1440, 0, false, {555, 105}, "Top"},
      {720, 1, false, {0, 0}, nullptr},          {720, 6, true, {0, 0}, nullptr},
  };
  for (const auto& c : cases) {
    AdsWorld world;
    world.boot(0.1);
    // Density and screen height both enter the size, so they are set before the position call that
    // computes it.
    world.w->services().systemInfo->setScreenDpi(480);
    world.w->screen().height = c.screenHeight;
    // Clears whatever the boot may have shown, so a backdrop found active below comes from this
    // case's call.
    world.bg->HideBg();
    world.bg->HideNativeBg();
    if (c.native) world.bg->SetNativePosition(960, 150, c.position);
    else world.bg->SetPosition(960, 150, c.position);
    for (auto [name, rect] : {std::pair{"Top", world.top}, {"TopRight", world.topRight}, {"BottomLeft", world.bottomLeft}}) {
      // The null test comes first because a std::string must not be built from a null pointer.
      // With null, all three backdrops are expected to be hidden.
      const bool shown = c.shown && std::string(c.shown) == name;
      EXPECT_EQ(rect->gameObject().activeSelf(), shown) << name << " at position " << c.position;
      if (shown) {
        EXPECT_FLOAT_EQ(rect->sizeDelta.x, c.size.x) << c.screenHeight;
        EXPECT_FLOAT_EQ(rect->sizeDelta.y, c.size.y) << c.screenHeight;
      }
    }
  }
}

// Either switch is enough alone: the one in the player's profile or the one on the ad policy.
TEST(BgManagerBackdrops, AnAdFreePlayerSeesNoBackdrop) {
  for (bool profileSwitch : {false, true}) {
    AdsWorld world;
    world.boot(0.1);
    if (profileSwitch) world.store->playerData.isRemoveAds = true;
    else world.policy->removeAds = true;
    // Turned on by hand first, so the check proves that SetPosition hides it and does not merely
    // leave it off.
    world.top->gameObject().SetActive(true);
    world.bg->SetPosition(320, 50, 0);
    EXPECT_FALSE(world.top->gameObject().activeSelf()) << profileSwitch;
  }
}

// Enabling the panel swaps the banner out and disabling it swaps the banner back. The placeholder
// stands in when no native banner has loaded, except for an ad-free profile.
TEST(CustomNativePanel, SwapsTheBannerForTheNativeBannerOrThePlaceholder) {
  struct Case {
    const char* name;
    double fill;
    bool removeAds;
    bool nativeShown, placeholderShown;
  } cases[] = {{"native banner loaded", 1, false, true, false},
               {"none loaded", 0, false, false, true},
               {"none loaded, ad-free profile", 0, true, false, false}};
  for (const auto& c : cases) {
    AdsWorld::Options o;
    o.network.fill = c.fill;
    o.network.networkError = o.network.timeout = 0;
    AdsWorld world(o);
    world.boot();
    // Set after the boot, so the start-up loads are not affected and only the panel's own choice
    // is tested.
    world.store->playerData.isRemoveAds = c.removeAds;
    kv::GameObject* panel = nullptr;
    kv::GameObject* placeholder = nullptr;
    {
      kv::Engine::ConstructionScope scope(world.w.engine());
      panel = &world.w->createObject("Panel");
      // The panel stays inactive until its placeholder field is assigned, so the later
      // SetActive(true) is what triggers the swap.
      panel->SetActive(false);
      placeholder = &world.w->createObject("Placeholder", panel);
      panel->AddComponent<CustomNativeController>().CustomNativeAd = placeholder;
    }
    panel->SetActive(true);
    // The view may be null, so it is tested before it is asked whether it is visible.
    EXPECT_EQ(world.listener->nativeBannerView && world.listener->nativeBannerView->IsVisible(), c.nativeShown) << c.name;
    EXPECT_EQ(placeholder->activeSelf(), c.placeholderShown) << c.name;
    if (c.fill > 0) {
      EXPECT_FALSE(world.listener->bannerView->IsVisible()) << c.name << ": the banner gives way";
    }
    panel->SetActive(false);
    if (world.listener->nativeBannerView) {
      EXPECT_FALSE(world.listener->nativeBannerView->IsVisible()) << c.name;
    }
    if (c.fill > 0 && !c.removeAds) {
      EXPECT_TRUE(world.listener->bannerView->IsVisible()) << c.name << ": the banner is back";
    }
  }
}

}  // namespace
