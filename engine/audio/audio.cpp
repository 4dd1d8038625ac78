/*
 * Keeps playback state only: requests raise a counter, and one-shots wait in a queue that
 * takeOneShots() hands over and leaves empty.
 */
#include "engine/audio/audio.h"

namespace kv {

void AudioSource::Awake() {
  if (playOnAwake && clip) Play();
}

void AudioSource::Play() {
  playing_ = true;
  ++playCount_;
}

void AudioSource::Stop() { playing_ = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  // A null clip is neither counted nor queued.
  if (!c) return;
  ++playCount_;
  oneShots_.push_back({std::move(c), volumeScale});
}

std::vector<AudioSource::OneShot> AudioSource::takeOneShots() { return std::exchange(oneShots_, {}); }

}  // namespace kv
