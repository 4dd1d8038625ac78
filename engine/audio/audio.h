#pragma once
// Audio model: a master volume, the player's own levels, and sources that
// play clips. A source is heard as is (2D) or placed at its object (3D, by
// `spatialBlend`): then its distance from the listener (the drawing camera)
// attenuates it, its direction pans it and its speed towards or away from
// the listener shifts its pitch. The frontend turns it into sound within a
// fixed voice budget, dropping the least important sources (by `priority`)
// first; headless runs only keep the state.
#include <cstddef>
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
  // A looping source plays to loopEnd and goes on from loopStart (samples;
  // loopEnd 0 means the end), so a clip can have an intro before its loop.
  std::size_t loopStart = 0, loopEnd = 0;
  float length() const {
    return sampleRate > 0 ? static_cast<float>(samples.size()) / sampleRate : 0;
  }
};

// Which of the player's volume levels a source follows.
enum class AudioGroup { Effects, Music };

class AudioSource : public Component {
 public:
  static constexpr int kHighestPriority = 0, kDefaultPriority = 128, kLowestPriority = 256;

  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  int priority = kDefaultPriority;  // 0 most important … 256 least
  AudioGroup group = AudioGroup::Effects;
  // 0: heard as is; 1: placed at the object; between: a mix of both.
  float spatialBlend = 0;
  // Full loudness within minDistance, falling as minDistance / distance
  // beyond it, and fading out to nothing at maxDistance (metres).
  float minDistance = 1, maxDistance = 500;
  float dopplerLevel = 1;  // scales the pitch shift of motion; 0: none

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
  // The game's master volume, 0..1 (the pause dialogs set it to 0, the sound
  // switch to 0 or 1).
  float masterVolume = 1.0f;
  // The player's own levels (the desktop settings), 0..1, on top of it.
  float userVolume = 1.0f;
  float effectsVolume = 1.0f;
  float musicVolume = 1.0f;
};

}  // namespace kv
