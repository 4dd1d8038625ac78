#include "frontend/audio_output.h"

#include <algorithm>
#include <cstring>

#include "frontend/asset_paths.h"
#include "frontend/sound_synth.h"

namespace frontend {

namespace {
constexpr int kOutputRate = 44100;

// Opens the default device for stereo floats at the mixer's rate (SDL
// converts if the hardware differs); 0 when there is none.
SDL_AudioDeviceID openDevice(kv::Log& log, void* userdata, SDL_AudioCallback cb) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log.info(std::string("No sound: ") + SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kOutputRate;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = cb;
  want.userdata = userdata;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!dev) {
    log.info(std::string("No sound device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  return dev;
}
}  // namespace

AudioOutput::AudioOutput(kv::Log& log, std::vector<std::string> assetDirs, bool device)
    : log_(log), dirs_(std::move(assetDirs)), mixer_(kOutputRate) {
  if (device) device_ = openDevice(log_, this, &AudioOutput::callback);
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

AudioOutput::~AudioOutput() {
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  out->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

std::shared_ptr<const PcmClip> AudioOutput::generated(const std::string& name) {
  auto it = generated_.find(name);
  if (it != generated_.end()) return it->second;
  PcmClip clip = synthesizeClip(name);
  std::shared_ptr<const PcmClip> pcm = clip.samples.empty() ? nullptr : std::make_shared<const PcmClip>(std::move(clip));
  generated_.emplace(name, pcm);
  return pcm;
}

std::shared_ptr<const PcmClip> AudioOutput::loadWav(const std::string& path, const std::string& label) {
  const std::string file = findAsset(path, dirs_);
  SDL_AudioSpec blueprint{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (file.empty() || !SDL_LoadWAV(file.c_str(), &blueprint, &buf, &len)) {
    log_.warning("Sound '" + label + "': cannot load " + path + (file.empty() ? " (not found)" : std::string(" (") + SDL_GetError() + ")"));
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, blueprint.format, blueprint.channels, blueprint.freq, AUDIO_F32SYS, 1, blueprint.freq) < 0) {
    log_.warning("Sound '" + label + "': unsupported format in " + path);
    SDL_FreeWAV(buf);
    return nullptr;
  }
  std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    log_.warning("Sound '" + label + "': cannot convert " + path);
    return nullptr;
  }
  const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(len);
  auto pcm = std::make_shared<PcmClip>();
  pcm->sampleRate = blueprint.freq;
  pcm->samples.resize(static_cast<std::size_t>(bytes) / sizeof(float));
  std::memcpy(pcm->samples.data(), work.data(), pcm->samples.size() * sizeof(float));
  return pcm;
}

std::shared_ptr<const PcmClip> AudioOutput::pcmFor(const std::shared_ptr<kv::AudioClip>& clip) {
  if (!clip) return nullptr;
  auto it = clips_.find(clip.get());
  if (it != clips_.end() && it->second.source.lock() == clip && it->second.samples == clip->samples.size() &&
      it->second.path == clip->path)
    return it->second.pcm;
  ClipEntry e;
  e.source = clip;
  e.samples = clip->samples.size();
  e.path = clip->path;
  const std::string label = clip->name.empty() ? clip->path : clip->name;
  if (!clip->samples.empty()) {
    auto pcm = std::make_shared<PcmClip>();
    pcm->samples = clip->samples;
    pcm->sampleRate = clip->sampleRate > 0 ? clip->sampleRate : 22050;
    e.pcm = pcm;
  } else if (!clip->path.empty()) {
    e.pcm = loadWav(clip->path, label);
  } else {
    e.pcm = generated(clip->name);
    if (!e.pcm) log_.warning("Sound '" + label + "' has no samples, no file and no generated sound of that name");
  }
  // Drop entries of clips nobody holds before adding.
  for (auto c = clips_.begin(); c != clips_.end();) c = c->second.source.expired() ? clips_.erase(c) : std::next(c);
  clips_[clip.get()] = e;
  return e.pcm;
}

void AudioOutput::playNamed(const std::string& name, float volume) {
  mixer_.play(generated(name), {volume, 1, false});
}

void AudioOutput::syncSource(kv::AudioSource& s) {
  auto it = sources_.find(&s);
  if (it == sources_.end() || it->second.source.getIfAlive() != &s) {
    SourceState fresh;
    fresh.source = kv::Ref<kv::AudioSource>(&s);
    // A source seen for the first time plays if it says so.
    fresh.playCount = s.playCount() - (s.isPlaying() ? 1 : 0);
    if (it != sources_.end() && it->second.voice) mixer_.stop(it->second.voice);
    it = sources_.insert_or_assign(&s, fresh).first;
  }
  SourceState& st = it->second;
  st.seen = true;
  const auto shots = s.takeOneShots();
  for (const auto& shot : shots)
    if (!s.mute) mixer_.play(pcmFor(shot.clip), {shot.volume * s.volume, s.pitch, false});
  const unsigned plays = s.playCount() - st.playCount;
  const bool restarted = plays > shots.size();
  st.playCount = s.playCount();

  const Mixer::Params params{s.mute ? 0.0f : s.volume, s.pitch, s.loop};
  if (!s.isPlaying() || !s.clip) {
    if (st.voice) mixer_.stop(st.voice);
    st.voice = 0;
    st.ended = false;
    return;
  }
  if (restarted || st.clip != s.clip.get() || (!st.voice && !st.ended)) {
    if (st.voice) mixer_.stop(st.voice);
    st.voice = mixer_.play(pcmFor(s.clip), params);
    st.clip = s.clip.get();
    st.ended = st.voice == 0;
    return;
  }
  if (st.voice && !mixer_.isPlaying(st.voice)) {
    st.voice = 0;
    st.ended = true;
  } else if (st.voice) {
    mixer_.set(st.voice, params);
  }
}

void AudioOutput::sync(const SceneSnapshot& scene, float masterVolume) {
  mixer_.setMasterVolume(masterVolume);
  for (auto& [ptr, st] : sources_) st.seen = false;
  for (kv::AudioSource* s : scene.audioSources) syncSource(*s);
  // Sources that went away (disabled, inactive, destroyed) fall silent.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    if (it->second.voice) mixer_.stop(it->second.voice);
    it = sources_.erase(it);
  }
}

}  // namespace frontend
