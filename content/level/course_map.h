#pragma once
// The HUD's corner map: the course's racing line seen from above (north up),
// drawn once into a picture when the course is known, with a marker for the
// player's car (and a smaller one ahead of it for its heading) and one for
// the next gate, moved every frame.
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace content::level {

class CourseProgress;

// Where world points land on a square map: x to the right, z upwards, the
// course's extent plus a margin fitted into 0..1 each way, one scale for both.
struct MapFrame {
  float minX = 0, minZ = 0, size = 1;

  static MapFrame around(const std::vector<kv::Vec3>& points, float margin);
  kv::Vec2 toMap(kv::Vec3 world) const;  // 0..1, origin bottom left
};

// The line through the points drawn into a square picture of `pixels` a side
// (light line on a clear ground, first row at the top).
std::shared_ptr<kv::Texture> courseLineTexture(const std::vector<kv::Vec3>& line, const MapFrame& frame, int pixels);

class CourseMap : public kv::Component {
 public:
  kv::Ref<kv::Image> picture;         // shows the course line
  kv::Ref<kv::RectTransform> car;     // the player's marker
  kv::Ref<kv::RectTransform> heading; // a smaller marker ahead of the car's
  kv::Ref<kv::RectTransform> gate;    // the next gate's marker
  kv::Ref<CourseProgress> progress;   // knows the next gate
  int pixels = 160;
  float margin = 0.08f;               // share of the map left round the course
  float headingGap = 0.085f;          // share of the map between the car's marker and its heading's

  bool drawn() const { return drawn_; }
  const MapFrame& frame() const { return frame_; }

  void LateUpdate() override;

 private:
  void draw();
  void place(kv::RectTransform& marker, kv::Vec2 onMap);
  bool drawn_ = false;
  MapFrame frame_;
};

}  // namespace content::level
