#pragma once
// What each graphics quality costs the 3D pass, and the render scale that
// adapts to hold the frame budget. No GL here.
#include <array>

#include "engine/render/quality.h"

namespace frontend {

struct RenderQuality {
  bool shadows = true;
  bool oneTapShadows = false;     // one shadow-map tap a pixel instead of four
  int shadowMapSize = 2048;
  bool staticShadowCache = false;  // still casters drawn into the map once, only moving ones every frame
  bool vertexFog = false;          // fog worked out per vertex instead of per pixel
  bool oneMipLevel = false;        // textures filtered within the nearer mipmap level, not blended between two
  // Vehicles' contact shadows fall on the ground and roads only: elsewhere
  // (walls, trees) they would never show, so no quality pays for them.
  bool contactOnGroundOnly = true;
  float minRenderScale = 1, maxRenderScale = 1;  // the 3D pass's resolution, adapting between these
};

// High: everything per pixel at full resolution. Medium (a software
// rasterizer's default): one tap into a 1024 map of cached still casters,
// fog per vertex, textures from one mipmap level, contact shadows on the
// ground, the 3D pass at 0.5 to 1 of the window. Low: Medium without sun
// shadows, at 0.5 to 0.8.
RenderQuality renderQualityFor(kv::GraphicsQuality q);

// Auto: High on a graphics card, Medium on a software rasterizer.
kv::GraphicsQuality resolveQuality(kv::GraphicsQuality q, bool softwareRenderer);

// Picks the 3D pass's scale from the measured drawing time of recent frames:
// the pixel count is steered towards `budget` seconds, in steps no more often
// than every `settleFrames` frames, within the quality's range.
//
// A scale below 1 also pays for stretching the picture over the window, so a
// smaller scale is not always cheaper. The control keeps the time it measured
// at each scale it settled on (for a while: the scene changes), and while the
// budget is out of reach it takes the sharpest scale measured as no dearer
// than the cheapest, and steps down only to a scale not known to cost as much.
class RenderScaleControl {
 public:
  explicit RenderScaleControl(double budget = 0.0055, int settleFrames = 12) : budget_(budget), settle_(settleFrames) {}
  void setRange(float minScale, float maxScale);
  // One frame's drawing time; returns the scale for the next frame.
  float update(double drawSeconds);
  float scale() const { return scale_; }

  // What it measured at a scale (seconds), 0 when nothing recent.
  double measuredAt(float scale) const;

  // Costs within this share of each other count as the same.
  static constexpr double kSameCost = 0.03;
  // Frames a measurement stands for.
  static constexpr long kMeasurementLife = 900;

 private:
  struct Measured {
    double seconds = 0;
    long frame = 0;
  };
  static int step(float scale);  // 5 % steps: 0 … 20
  void moveTo(float scale);

  double budget_;
  int settle_;
  float min_ = 1, max_ = 1, scale_ = 1;
  double smoothed_ = 0;
  int frames_ = 0;
  long frame_ = 0;
  std::array<Measured, 21> measured_{};
};

}  // namespace frontend
