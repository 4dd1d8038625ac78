#include "frontend/render_quality.h"

#include <algorithm>
#include <cmath>

namespace frontend {

RenderQuality renderQualityFor(kv::GraphicsQuality q) {
  RenderQuality r;
  if (q == kv::GraphicsQuality::High || q == kv::GraphicsQuality::Auto) return r;
  r.oneTapShadows = true;
  r.shadowMapSize = 1024;
  r.staticShadowCache = true;
  r.vertexFog = true;
  r.oneMipLevel = true;
  r.minRenderScale = 0.5f;
  r.maxRenderScale = 1;
  if (q == kv::GraphicsQuality::Low) {
    r.shadows = false;
    r.maxRenderScale = 0.8f;
  }
  return r;
}

kv::GraphicsQuality resolveQuality(kv::GraphicsQuality q, bool softwareRenderer) {
  if (q != kv::GraphicsQuality::Auto) return q;
  return softwareRenderer ? kv::GraphicsQuality::Medium : kv::GraphicsQuality::High;
}

void RenderScaleControl::setRange(float minScale, float maxScale) {
  min_ = std::clamp(std::min(minScale, maxScale), 0.25f, 1.0f);
  max_ = std::clamp(std::max(minScale, maxScale), 0.25f, 1.0f);
  scale_ = std::clamp(scale_, min_, max_);
  if (min_ == max_) scale_ = max_;
  smoothed_ = 0;
  frames_ = 0;
  measured_ = {};  // another quality draws at other costs
}

int RenderScaleControl::step(float scale) { return std::clamp(static_cast<int>(std::lround(scale * 20)), 0, 20); }

double RenderScaleControl::measuredAt(float scale) const {
  const Measured& m = measured_[static_cast<std::size_t>(step(scale))];
  return m.seconds > 0 && frame_ - m.frame <= kMeasurementLife ? m.seconds : 0;
}

void RenderScaleControl::moveTo(float scale) {
  scale_ = std::clamp(std::round(scale * 20) / 20, min_, max_);  // whole steps of 5 %, so the picture does not swim
  frames_ = 0;
  smoothed_ = 0;  // the next frames measure the new scale alone
}

float RenderScaleControl::update(double drawSeconds) {
  ++frame_;
  if (min_ >= max_ || drawSeconds <= 0) return scale_;
  smoothed_ = smoothed_ > 0 ? smoothed_ * 0.8 + drawSeconds * 0.2 : drawSeconds;
  if (++frames_ < settle_) return scale_;
  measured_[static_cast<std::size_t>(step(scale_))] = {smoothed_, frame_};
  // Drawing time grows with the pixel count, the square of the scale; a
  // little of it (the UI, the swap) does not scale at all.
  const double ratio = budget_ / smoothed_;
  if (ratio > 0.8 && ratio < 1.25) return scale_;  // close enough: hold still
  if (ratio <= 0.8) {
    // Over budget. Where the budget is out of reach even at the bottom, the
    // sharpest scale that costs no more than here serves as well.
    if (scale_ <= min_) {
      for (int s = step(max_); s > step(scale_); --s)
        if (const double t = measuredAt(s / 20.0f); t > 0 && t <= smoothed_ * (1 + kSameCost)) {
          moveTo(s / 20.0f);
          break;
        }
      return scale_;
    }
  }
  const float wanted = static_cast<float>(scale_ * std::sqrt(ratio));
  const float next = std::clamp(std::clamp(wanted, scale_ - 0.15f, scale_ + 0.1f), min_, max_);
  if (std::fabs(next - scale_) < 0.02f) return scale_;
  // A smaller picture known to cost as much saves nothing: the stretch eats
  // what its pixels save.
  if (next < scale_) {
    const double there = measuredAt(std::round(next * 20) / 20);
    if (there > 0 && there >= smoothed_ * (1 - kSameCost)) return scale_;
  }
  moveTo(next);
  return scale_;
}

}  // namespace frontend
