#pragma once
// Sound: the SDL audio device fed by the mixer, and the scene's audio sources
// turned into voices each frame. A source that plays (isPlaying) with a clip
// has a voice that follows its volume, pitch, loop, mute, priority and group;
// a placed source (spatialBlend) is heard from its object by the drawing
// camera: attenuated, panned and Doppler-shifted. Play() again restarts it; a
// clip played once ends and stays silent until the next Play(); one-shots
// play to their end even when their source goes away. The master volume
// follows the engine's, times the player's own level; the effects and music
// buses follow the player's levels, and music can be ducked (under a
// full-screen ad).
//
// Clips come from their samples, else from their WAV file, else from the
// generated sound of their name (see sound_synth.h). Without a sound device
// the voices are kept all the same, but nothing mixes them.
//
// Some generated sounds take a tenth of a second to make (the music, the
// engine and the other loops): prepareGeneratedSounds() makes them all on a
// thread of its own, so that the frame a sound first plays in does not wait
// for it: a loop still being made starts in the frame it is ready, and a
// sound played once that is not ready yet is made on the spot (those take a
// millisecond or less).
#include <SDL.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "frontend/audio_mixer.h"
#include "frontend/audio_space.h"
#include "frontend/scene_snapshot.h"

namespace frontend {

class AudioOutput {
 public:
  // Without `device` (or when there is no sound device) nothing is heard.
  AudioOutput(kv::Log& log, std::vector<std::string> assetDirs, bool device = true);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  bool hasDevice() const { return device_ != 0; }
  // Starts making every generated sound in the background, the music first
  // (once; the thread stops early when the output goes away).
  void prepareGeneratedSounds();
  // Until every sound being prepared is made (for tests that listen from
  // the first frame, whatever the machine's speed).
  void waitForGeneratedSounds() const;
  // One frame: `seconds` of real time since the last sync (for the speeds
  // behind the Doppler shift).
  void sync(const SceneSnapshot& scene, const kv::AudioSettings& settings, float seconds);
  // A sound of the frontend's own (the UI click), by generated name.
  void playNamed(const std::string& name, float volume);
  // Music plays at this share of its level (1: not ducked).
  void setMusicDuck(float level) { duck_ = level; }
  float musicDuck() const { return duck_; }

  // The samples a clip plays (null when it has none); exposed for tests.
  std::shared_ptr<const PcmClip> pcmFor(const std::shared_ptr<kv::AudioClip>& clip);
  Mixer& mixer() { return mixer_; }
  const Listener& listener() const { return listener_; }

 private:
  struct SourceState {
    kv::Ref<kv::AudioSource> source;
    Mixer::VoiceId voice = 0;
    const kv::AudioClip* clip = nullptr;
    unsigned playCount = 0;
    bool ended = false;  // played to its end; waits for the next Play()
    bool seen = false;
    bool placed = false;  // position known from an earlier frame
    kv::Vec3 position{}, velocity{};
  };
  struct ClipEntry {
    std::weak_ptr<kv::AudioClip> source;
    std::size_t samples = 0;
    std::string path;
    std::shared_ptr<const PcmClip> pcm;
  };
  void syncListener(const SceneSnapshot& scene, float seconds);
  void syncSource(kv::AudioSource& s, float seconds);
  Mixer::Params paramsOf(const kv::AudioSource& s, const SourceState& st) const;
  std::shared_ptr<const PcmClip> loadWav(const std::string& path, const std::string& label);
  std::shared_ptr<const PcmClip> generated(const std::string& name);
  // A generated sound the preparing thread has not finished yet.
  bool stillBeingMade(const kv::AudioClip& clip) const;
  static void callback(void* self, Uint8* stream, int bytes);

  kv::Log& log_;
  std::vector<std::string> dirs_;
  Mixer mixer_;
  SDL_AudioDeviceID device_ = 0;  // opened once the mixer exists
  std::unordered_map<const kv::AudioSource*, SourceState> sources_;
  std::unordered_map<const kv::AudioClip*, ClipEntry> clips_;
  std::unordered_map<std::string, std::shared_ptr<const PcmClip>> generated_;
  // Sounds being made by the preparing thread, by name, until first asked for.
  std::unordered_map<std::string, std::shared_future<std::shared_ptr<const PcmClip>>> preparing_;
  std::atomic<bool> stopPreparing_{false};
  std::thread preparer_;
  Listener listener_;
  bool listenerPlaced_ = false;
  float duck_ = 1;
};

}  // namespace frontend
