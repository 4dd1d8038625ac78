#pragma once
// The software mixer behind the sound device: voices playing mono clips at a
// volume and pitch (resampled to the output rate), looping or once, under a
// master volume, mixed to interleaved stereo. Volume changes and stops ramp
// over a few milliseconds so they do not click. Thread-safe: the main thread
// starts and steers voices while the device's thread mixes.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace frontend {

struct PcmClip {
  std::vector<float> samples;  // mono, -1..1
  int sampleRate = 22050;
};

class Mixer {
 public:
  using VoiceId = std::uint64_t;
  struct Params {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
  };
  static constexpr std::size_t kMaxVoices = 48;

  explicit Mixer(int outputRate);

  // Starts a voice at the clip's beginning; 0 when the clip is empty. When
  // every voice is busy the oldest one makes room.
  VoiceId play(std::shared_ptr<const PcmClip> clip, Params params);
  void set(VoiceId id, Params params);
  void stop(VoiceId id);
  void stopAll();
  // False once the voice ended (a clip played once) or was stopped.
  bool isPlaying(VoiceId id) const;
  std::size_t voiceCount() const;

  void setMasterVolume(float volume);
  int outputRate() const { return rate_; }

  // Writes `frames` stereo frames (2 floats each), clamped to -1..1.
  void mix(float* out, int frames);

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<const PcmClip> clip;
    Params params;
    double position = 0;  // in clip samples
    float gain = 0;       // current, ramps towards the target
    bool stopping = false;
  };
  float target(const Voice& v) const { return v.stopping ? 0.0f : v.params.volume; }

  mutable std::mutex mutex_;
  int rate_;
  float rampPerFrame_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  float master_ = 1, masterTarget_ = 1;
  std::vector<float> masterRamp_;  // per-frame master gain of one mix call
};

}  // namespace frontend
