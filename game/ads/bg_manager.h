#pragma once
// Coloured backdrop panels behind the banners: sized to the banner plus a
// margin that grows with screen density, at the banner's screen position.
// Banner sizes come in screen pixels; the backdrops live on a canvas, so the
// size is converted to that canvas's units.
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class BgManager : public kv::Component {
 public:
  kv::Ref<kv::RectTransform> rectTransformTop;
  kv::Ref<kv::RectTransform> rectTransformTopRight;
  kv::Ref<kv::RectTransform> rectTransformBottomLeftNative;
  float initialAnchorPosTopX = 0;
  float initialAnchorPosTopRightX = 0;
  static inline kv::Ref<BgManager> instance;
  std::int32_t widthMargin = 50;
  std::int32_t heightMargin = 20;
  std::int32_t widthMarginNative = 50;
  std::int32_t heightMarginNative = 10;

  BgManager();
  void Awake() override;

  void SetPosition(float bannerWith, float bannerHeigt, int adPosition);
  void SetNativePosition(float bannerWith, float bannerHeigt, int adPosition);
  void HideBg();
  void HideNativeBg();
  std::int32_t bannerSizeToPixels(std::int32_t size) const;

  // dpi / 160, rounded to the nearest integer, halves to even.
  static std::int32_t densityFactor(float dpi);

 private:
  void place(float width, float height, int adPosition, std::int32_t marginW, std::int32_t marginH);
};
