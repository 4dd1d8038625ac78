/*
 * Adds each active voice into a zeroed stereo buffer and clamps the sum at the end. play, set and
 * stop only change a voice's parameters or state under the mutex; mix reads them on its next call
 * and moves the real gains towards them frame by frame. A voice goes from Playing through Stopping
 * to Ended, or straight to Ended at the end of its clip, and only play hands its slot to another
 * sound. Ids count up with each sound started, so an id kept after its slot was reused finds
 * nothing.
 */
#include "frontend/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace frontend {

namespace {
// Time for a gain to cross the full range from 0 to 1; at 48000 Hz that is 384 frames, about
// 0.0026 a frame.
constexpr float kRampSeconds = 0.008f;

// Lands exactly on the target once it is within reach, so mixVoice can test a faded voice for a
// gain of zero.
float step(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

// The balance law: the centre plays both sides at full, a hard pan one side.
float leftOf(float pan) { return std::min(1.0f, 1.0f - std::clamp(pan, -1.0f, 1.0f)); }
// With pan 0.5 the left side plays at 0.5 and the right at min(1, 1.5) = 1.
float rightOf(float pan) { return std::min(1.0f, 1.0f + std::clamp(pan, -1.0f, 1.0f)); }

float loudness(float gainL, float gainR) { return std::max(gainL, gainR); }
}  // namespace

Mixer::Mixer(int outputRate) : rate_(outputRate > 0 ? outputRate : 48000), rampPerFrame_(1.0f / (kRampSeconds * rate_)) {}

// The caller holds mutex_. An ended voice is still found until its slot is reused, so stop and
// isPlaying check the state as well.
Mixer::Voice* Mixer::find(VoiceId id) {
  for (auto& v : voices_)
    if (v.id == id && v.state != State::Free) return &v;
  return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const { return const_cast<Mixer*>(this)->find(id); }

Mixer::VoiceId Mixer::play(std::shared_ptr<const PcmClip> clip, Params params) {
  if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
  std::shared_ptr<const PcmClip> released;  // freed after the lock, on this thread
  std::lock_guard lock(mutex_);
  Voice* slot = nullptr;
  for (auto& v : voices_)
    if (!active(v)) {
      slot = &v;
      break;
    }
  if (!slot) {
    // The least important voice; of equals, one already fading out, then the quietest.
    for (auto& v : voices_) {
      if (!slot) {
        slot = &v;
        continue;
      }
      const bool lessImportant = v.params.priority > slot->params.priority;
      const bool equal = v.params.priority == slot->params.priority;
      const bool fading = v.state == State::Stopping && slot->state != State::Stopping;
      const bool quieter = loudness(v.gainL, v.gainR) < loudness(slot->gainL, slot->gainR);
      // Loudness decides only between voices in the same state, so a quiet playing voice does not
      // displace a fading one already chosen.
      if (lessImportant || (equal && (fading || (v.state == slot->state && quieter)))) slot = &v;
    }
    // At equal priority the new sound still takes the slot.
    if (slot->params.priority < params.priority) return 0;
  }
  // Resetting the slot would drop the old clip under the lock; moving it out first puts off a
  // possible free until the mutex is released.
  released = std::move(slot->clip);
  *slot = Voice{};
  slot->state = State::Playing;
  slot->id = nextId_++;
  slot->clip = std::move(clip);
  slot->params = params;
  return slot->id;
}

void Mixer::set(VoiceId id, Params params) {
  std::lock_guard lock(mutex_);
  if (Voice* v = find(id)) v->params = params;
}

void Mixer::stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  // An ended voice must not go back to Stopping, or it would count as active again.
  if (Voice* v = find(id); v && v->state == State::Playing) v->state = State::Stopping;
}

void Mixer::stopAll() {
  std::lock_guard lock(mutex_);
  for (auto& v : voices_)
    if (v.state == State::Playing) v.state = State::Stopping;
}

bool Mixer::isPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = find(id);
  return v && v->state == State::Playing;
}

std::size_t Mixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return active(v); }));
}

void Mixer::setMasterVolume(float volume) {
  std::lock_guard lock(mutex_);
  masterTarget_ = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::setBusVolume(Bus bus, float volume) {
  std::lock_guard lock(mutex_);
  bus_[static_cast<std::size_t>(bus)] = std::clamp(volume, 0.0f, 1.0f);
}

void Mixer::mixVoice(Voice& v, float* out, int frames, float master, float masterStep) {
  const PcmClip& clip = *v.clip;
  const float* s = clip.samples.data();
  const std::size_t size = clip.samples.size();
  const bool loop = v.params.loop;
  // Loop points that do not fit fall back to the whole clip. As play refuses empty clips, span is
  // at least 1 and the fmod below has a valid divisor.
  const std::size_t loopEnd = clip.loopEnd > 0 && clip.loopEnd <= size ? clip.loopEnd : size;
  const std::size_t loopStart = clip.loopStart < loopEnd ? clip.loopStart : 0;
  const double end = static_cast<double>(loop ? loopEnd : size);
  const double span = static_cast<double>(loopEnd - loopStart);
  // Clip samples per output frame: a 22050 Hz clip at pitch 1 advances 0.5 a frame on a 44100 Hz
  // output.
  const double inc = std::max(0.0f, v.params.pitch) * clip.sampleRate / static_cast<double>(rate_);
  const float bus = bus_[static_cast<std::size_t>(v.params.bus)];
  const bool stopping = v.state == State::Stopping;
  const float level = stopping ? 0.0f : std::max(0.0f, v.params.volume) * bus;
  const float wantL = level * leftOf(v.params.pan), wantR = level * rightOf(v.params.pan);
  if (!v.started) {
    v.gainL = wantL * master;
    v.gainR = wantR * master;
    v.started = true;
  }
  float m = master;
  for (int f = 0; f < frames; ++f) {
    if (v.position >= end) {
      if (!loop || inc <= 0) {
        v.state = State::Ended;
        break;
      }
      // Keeps the overshoot: with a loop from 100 to 300, position 300.5 becomes 100.5.
      v.position = static_cast<double>(loopStart) + std::fmod(v.position - static_cast<double>(loopStart), span);
    }
    m = step(m, masterTarget_, masterStep);
    const auto i = static_cast<std::size_t>(v.position);
    const float frac = static_cast<float>(v.position - static_cast<double>(i));
    const float a = s[i];
    // After the last sample a loop blends into its start, a clip played once into silence.
    const float b = i + 1 < static_cast<std::size_t>(end) ? s[i + 1] : (loop ? s[loopStart] : 0.0f);
    const float sample = a + (b - a) * frac;
    v.gainL = step(v.gainL, wantL * m, rampPerFrame_);
    v.gainR = step(v.gainR, wantR * m, rampPerFrame_);
    out[2 * f] += sample * v.gainL;
    out[2 * f + 1] += sample * v.gainR;
    v.position += inc;
  }
  if (stopping && v.gainL <= 0 && v.gainR <= 0) v.state = State::Ended;
}

void Mixer::mix(float* out, int frames) {
  std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
  std::lock_guard lock(mutex_);
  // The master ramps once per frame for every voice alike.
  const float masterStep = rampPerFrame_;
  for (auto& v : voices_)
    if (active(v)) mixVoice(v, out, frames, master_, masterStep);
  // Each voice stepped its own copy of the master; this moves the shared one as far, so the next
  // block carries on from there.
  master_ = step(master_, masterTarget_, masterStep * static_cast<float>(frames));
  for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace frontend
