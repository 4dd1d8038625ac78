#pragma once
// What the driving camera shows of the way on: whether the gate the guide
// arrow points at (a checkpoint, or the finish) is on the screen, not hidden,
// and large enough to read, and whether the arrow itself is drawn and seen.
//
// "Hidden" is judged against the scene's solid geometry (line casts against
// its colliders: buildings, course blocks and ramps, boards, barrels) and the
// crowns of the city's trees (spheres round their drawn shape). "Large
// enough": the gate's posts and arch span at least kMinPixels of a view
// kScreenHeight pixels high, or at least kMinPixels of its beacon show.
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace level_test {

struct GateSight {
  kv::GameObject* gate = nullptr;   // the gate the arrow points at (nullptr: none)
  bool onScreen = false;            // some part of it is within the view
  bool unhidden = false;            // ... and some such part is not behind anything
  float pixels = 0;                 // its height on the screen, or its beacon's seen part if taller
  bool readable = false;            // seen, and pixels >= kMinPixels
  kv::Vec3 seenAt{};                // a seen point of it (the lowest), when readable
  bool arrowDrawn = false;          // the guide arrow is drawn, on screen and not hidden
  kv::Vec3 arrowWay{};              // the way the drawn arrow points (world), when drawn
};

class GateView {
 public:
  static constexpr float kScreenHeight = 720;
  static constexpr float kMinPixels = 12;

  explicit GateView(float aspect = 16.0f / 9.0f) : aspect_(aspect) {}
  // What the scene's driving camera shows now.
  GateSight look(kv::Engine& e);

 private:
  struct Crown {
    kv::Vec3 centre;
    float radius;
  };
  bool hidden(kv::Engine& e, kv::Vec3 from, kv::Vec3 to) const;
  float aspect_;
  std::optional<std::vector<Crown>> crowns_;  // gathered once the city stands
};

}  // namespace level_test
