#pragma once
// Audio model: a master volume and sources that play clips. The frontend
// turns it into sound; headless runs only keep the state.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace kv {

// A sound: either samples made by code or a file under content/.
struct AudioClip {
  std::string name;
  std::string path;            // file to load, when not generated
  int sampleRate = 22050;
  std::vector<float> samples;  // mono, -1..1, when generated
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0;
  }
};

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;

  void Play();
  void Stop();
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);
  bool isPlaying() const { return playing_; }
  // Counts every Play / PlayOneShot, so a frontend (or a test) sees repeats.
  unsigned playCount() const { return playCount_; }
  struct OneShot {
    std::shared_ptr<AudioClip> clip;
    float volume;
  };
  // One-shots requested since the frontend last took them.
  std::vector<OneShot> takeOneShots();

  void Awake() override;
  void OnDisable() override { playing_ = false; }

 private:
  bool playing_ = false;
  unsigned playCount_ = 0;
  std::vector<OneShot> oneShots_;
};

struct AudioSettings {
  // The listener's master volume, 0..1 (the pause dialogs set it to 0).
  float masterVolume = 1.0f;
};

}  // namespace kv
