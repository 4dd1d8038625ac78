#pragma once
// The software mixer behind the sound device: a fixed budget of voices, each
// playing a mono clip at a volume, stereo pan and pitch (resampled to the
// output rate), once or looping between the clip's loop points, on the
// effects or the music bus, mixed to interleaved stereo under a master
// volume. Gain changes and stops ramp over a few milliseconds so they do not
// click. When every voice is busy a new sound takes the voice of the least
// important one (a higher priority number), if that is no more important.
//
// Threads: the main thread starts and steers voices while the device's
// thread mixes. Both take a short lock; mix() never allocates or frees (a
// voice that ends keeps its clip until the main thread reuses the voice).
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace frontend {

struct PcmClip {
  std::vector<float> samples;  // mono, -1..1
  int sampleRate = 22050;
  std::size_t loopStart = 0, loopEnd = 0;  // loopEnd 0: the end of the clip
};

enum class Bus { Effects, Music };

class Mixer {
 public:
  using VoiceId = std::uint64_t;
  struct Params {
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    float pan = 0;       // -1 left … 1 right; 0 plays both sides at full
    int priority = 128;  // 0 most important … 256 least
    Bus bus = Bus::Effects;
  };
  static constexpr std::size_t kMaxVoices = 32;

  explicit Mixer(int outputRate);

  // Starts a voice at the clip's beginning; 0 when the clip is empty or
  // every voice is taken by more important sounds.
  VoiceId play(std::shared_ptr<const PcmClip> clip, Params params);
  void set(VoiceId id, Params params);
  void stop(VoiceId id);
  void stopAll();
  // False once the voice ended (a clip played once), was stopped or lost its
  // place to a more important sound.
  bool isPlaying(VoiceId id) const;
  std::size_t voiceCount() const;

  void setMasterVolume(float volume);
  void setBusVolume(Bus bus, float volume);
  int outputRate() const { return rate_; }

  // Writes `frames` stereo frames (2 floats each), clamped to -1..1.
  void mix(float* out, int frames);

 private:
  enum class State { Free, Playing, Stopping, Ended };
  struct Voice {
    State state = State::Free;
    VoiceId id = 0;
    std::shared_ptr<const PcmClip> clip;  // kept until the slot is reused
    Params params;
    double position = 0;  // in clip samples
    float gainL = 0, gainR = 0;  // current, ramping towards the targets
    bool started = false;        // the first block starts at the target gain
  };
  static bool active(const Voice& v) { return v.state == State::Playing || v.state == State::Stopping; }
  Voice* find(VoiceId id);
  const Voice* find(VoiceId id) const;
  void mixVoice(Voice& v, float* out, int frames, float master, float masterStep);

  mutable std::mutex mutex_;
  int rate_;
  float rampPerFrame_;
  std::array<Voice, kMaxVoices> voices_;
  VoiceId nextId_ = 1;
  float master_ = 1, masterTarget_ = 1;
  std::array<float, 2> bus_{1, 1};
};

}  // namespace frontend
