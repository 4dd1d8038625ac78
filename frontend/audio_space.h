#pragma once
// Where a placed sound is heard from: its loudness by distance, its pan by
// direction and its Doppler shift by the motion of the source and the
// listener along the line between them.
#include "engine/audio/audio.h"
#include "engine/core/math.h"

namespace frontend {

struct Listener {
  kv::Vec3 position{};
  kv::Vec3 right{1, 0, 0};  // unit
  kv::Vec3 velocity{};      // m/s
};

struct Placement {
  float gain = 1;   // multiplies the source's volume
  float pan = 0;    // -1 left … 1 right
  float pitch = 1;  // multiplies the source's pitch
};

constexpr float kSpeedOfSound = 343.0f;  // m/s
// A placed sound straight to one side is not cut from the other ear.
constexpr float kMaxPan = 0.85f;

// The distance law of a source: full within minDistance, minDistance /
// distance beyond, faded to nothing over the last fifth before maxDistance.
float distanceGain(float distance, float minDistance, float maxDistance);

// For a source at `position` moving at `velocity`, blended by its
// spatialBlend between as-is (gain 1, centre, no shift) and fully placed.
Placement place(const Listener& listener, kv::Vec3 position, kv::Vec3 velocity, const kv::AudioSource& source);

}  // namespace frontend
