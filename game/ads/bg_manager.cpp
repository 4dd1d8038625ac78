/*
 * Puts one sized backdrop panel behind a banner. SetPosition and SetNativePosition each hide their
 * own panels first and then share place(), which picks a panel from the position code, adds a
 * margin scaled by screen density, converts pixels to canvas units and activates the panel. The
 * hide-first order matters, because place() can return early and the panels then stay hidden.
 */
#include "game/ads/bg_manager.h"

#include <cmath>

#include "engine/services/services.h"
#include "engine/services/system_info.h"
#include "game/ads/ads_manager.h"

namespace {
void hide(const kv::Ref<kv::RectTransform>& r) {
  if (r) r->gameObject().SetActive(false);
}
}  // namespace

BgManager::BgManager() {
  expose("HideBg", &BgManager::HideBg);
  expose("HideNativeBg", &BgManager::HideNativeBg);
}

void BgManager::Awake() {
  instance = this;
  engine().dontDestroyOnLoad(gameObject());
  if (rectTransformTop) initialAnchorPosTopX = rectTransformTop->anchoredPosition.x;
  if (rectTransformTopRight) initialAnchorPosTopRightX = rectTransformTopRight->anchoredPosition.x;
}

std::int32_t BgManager::densityFactor(float dpi) {
  // With the default rounding mode, 240 dpi gives 1.5 and so 2, while 400 dpi gives 2.5 and also
  // 2. At 80 dpi or below the factor is 0, which drops the margin entirely.
  return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(dpi) / 160.0));
}

std::int32_t BgManager::bannerSizeToPixels(std::int32_t size) const {
  return size * densityFactor(engine().services().systemInfo->screenDpi());
}

void BgManager::SetPosition(float bannerWith, float bannerHeigt, int adPosition) {
  hide(rectTransformTop);
  hide(rectTransformTopRight);
  place(bannerWith, bannerHeigt, adPosition, widthMargin, heightMargin);
}

void BgManager::SetNativePosition(float bannerWith, float bannerHeigt, int adPosition) {
  hide(rectTransformBottomLeftNative);
  place(bannerWith, bannerHeigt, adPosition, widthMarginNative, heightMarginNative);
}

void BgManager::place(float width, float height, int adPosition, std::int32_t marginW, std::int32_t marginH) {
  // Once ads are removed nothing is shown again, and the caller has already hidden its panels.
  if (AdsManager::instance && AdsManager::instance->adsRemoved()) return;
  kv::Ref<kv::RectTransform> backdrop;
  switch (adPosition) {
    case 0: backdrop = rectTransformTop; break;
    case 3: backdrop = rectTransformTopRight; break;
    case 4: backdrop = rectTransformBottomLeftNative; break;
    // Any other position code has no backdrop.
    default: return;
  }
  if (!backdrop) return;
  const std::int32_t f = densityFactor(engine().services().systemInfo->screenDpi());
  // Only the margin is scaled by density, since the banner size already comes in pixels: a margin
  // of 50 at factor 2 and a width of 320 give 420 pixels.
  const float pixelsW = static_cast<float>(marginW * f) + width;
  const float pixelsH = static_cast<float>(marginH * f) + height;
  // Screen pixels to the backdrop canvas's units (the canvas matches the
  // screen's height against its reference height).
  float unitsPerPixel = 1;
  if (auto* canvas = backdrop->gameObject().GetComponentInParent<kv::Canvas>()) {
    const int screenHeight = engine().screen().height;
    // A reference height of 1080 on a 2160 pixel screen gives 0.5, so 420 pixels become 210 units.
    // With no canvas or a zero height the ratio stays 1.
    if (screenHeight > 0) unitsPerPixel = canvas->referenceResolution.y / static_cast<float>(screenHeight);
  }
  backdrop->sizeDelta = {pixelsW * unitsPerPixel, pixelsH * unitsPerPixel};
  backdrop->gameObject().SetActive(true);
}

void BgManager::HideBg() {
  hide(rectTransformTop);
  hide(rectTransformTopRight);
}

void BgManager::HideNativeBg() { hide(rectTransformBottomLeftNative); }
