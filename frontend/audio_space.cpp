/*
 * Turns positions and velocities into factors for gain, pan and pitch, keeping no state between
 * calls.
 */
#include "frontend/audio_space.h"

#include <algorithm>
#include <cmath>

namespace frontend {

float distanceGain(float distance, float minDistance, float maxDistance) {
  const float lo = std::max(minDistance, 0.01f);
  const float hi = std::max(maxDistance, lo);
  // Also covers hi equal to lo, so the division by hi - fadeFrom below is reached only when hi is
  // larger.
  if (distance >= hi) return 0;
  const float law = distance <= lo ? 1.0f : lo / distance;
  // With distances 1 and 11 the fade starts at 9; at 10 the gain is 0.1 * 0.5 = 0.05.
  const float fadeFrom = lo + 0.8f * (hi - lo);
  const float fade = distance <= fadeFrom ? 1.0f : (hi - distance) / (hi - fadeFrom);
  return law * fade;
}

Placement place(const Listener& listener, kv::Vec3 position, kv::Vec3 velocity, const kv::AudioSource& source) {
  const float blend = std::clamp(source.spatialBlend, 0.0f, 1.0f);
  Placement p;
  if (blend <= 0) return p;
  const kv::Vec3 offset = position - listener.position;
  const float distance = offset.length();
  const float placedGain = distanceGain(distance, source.minDistance, source.maxDistance);
  p.gain = 1 + (placedGain - 1) * blend;
  // This close there is no usable direction, so pan and pitch stay neutral.
  if (distance < 1e-3f) return p;
  const kv::Vec3 toSource = offset * (1.0f / distance);
  p.pan = std::clamp(kv::dot(toSource, listener.right), -1.0f, 1.0f) * kMaxPan * blend;
  // The listener moving towards the source and the source moving towards
  // the listener both raise the pitch.
  const float level = std::max(0.0f, source.dopplerLevel) * blend;
  const float towardsSource = kv::dot(listener.velocity, toSource) * level;
  const float awayFromListener = kv::dot(velocity, toSource) * level;
  const float c = kSpeedOfSound;
  // The clamps keep the divisor at half of c or more. A source approaching at 34.3 m/s gives 343 /
  // 308.7, about 1.11.
  const float shift = (c + std::clamp(towardsSource, -0.5f * c, 0.5f * c)) / (c + std::clamp(awayFromListener, -0.5f * c, 0.5f * c));
  p.pitch = std::clamp(shift, 0.5f, 2.0f);
  return p;
}

}  // namespace frontend
