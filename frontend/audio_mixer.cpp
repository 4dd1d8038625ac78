#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {
constexpr float kRampSeconds = 0.008f;

float step(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
}  // namespace

Mixer::Mixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 48000), rampPerFrame_(1.0f / (kRampSeconds * rate_)) {}

Mixer::VoiceId Mixer::play(std::shared_ptr<const PcmClip> clip, Params params) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  std::lock_guard lock(mutex_);
  if (voices_.size() >= kMaxVoices) voices_.erase(voices_.begin());
  Voice v{nextId_++, std::move(clip), params};
  v.gain = params.volume;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void Mixer::set(VoiceId id, Params params) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) v.params = params;
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) v.stopping = true;
}

void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_) v.stopping = true;
}

bool Mixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.id == id) return !v.stopping;
  return false;
}

std::size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void Mixer::setMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  masterTarget_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  masterRamp_.resize(static_cast<std::size_t>(frames));
  for (auto& m : masterRamp_) {
    master_ = step(master_, masterTarget_, rampPerFrame_);
    m = master_;
  }
  for (auto& v : voices_) {
    const auto& s = v.clip->samples;
    const double len = static_cast<double>(s.size());
    const double inc = std::max(0.0f, v.params.pitch) * v.clip->sampleRate / static_cast<double>(rate_);
    const float goal = target(v);
    for (int f = 0; f < frames; ++f) {
      if (v.position >= len) {
        if (!v.params.loop || inc <= 0) break;
        v.position = std::fmod(v.position, len);
      }
      const auto i = static_cast<std::size_t>(v.position);
      const float frac = static_cast<float>(v.position - static_cast<double>(i));
      const float a = s[i];
      const float b = i + 1 < s.size() ? s[i + 1] : (v.params.loop ? s[0] : 0.0f);
      v.gain = step(v.gain, goal, rampPerFrame_);
      const float sample = (a + (b - a) * frac) * v.gain * masterRamp_[f];
      out[2 * f] += sample;
      out[2 * f + 1] += sample;
      v.position += inc;
    }
  }
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                               [](const Voice& v) {
                                 const bool ended = v.position >= static_cast<double>(v.clip->samples.size()) && !v.params.loop;
                                 return ended || (v.stopping && v.gain <= 0);
                               }),
                voices_.end());
}

}  // namespace frontend
