/*
 * Compares the scene's audio sources each frame with the state remembered for them, and starts,
 * updates or stops mixer voices to match. Samples reach the mixer through pcmFor, which loads,
 * copies or generates them once per clip and caches the result. The SDL callback runs on the
 * device's thread and touches only the mixer, which has its own mutex. The preparing thread hands
 * sounds over through futures and never touches the maps, so those carry no lock and need a single
 * calling thread.
 */
#include "frontend/audio_output.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/physics/rigidbody.h"
#include "frontend/asset_paths.h"
#include "frontend/music_synth.h"
#include "frontend/sound_synth.h"

namespace frontend {

namespace {
constexpr int kOutputRate = 44100;
// The interface's own sounds come before the scene's.
constexpr int kInterfacePriority = 16;

// Opens the default device for stereo floats at the mixer's rate (SDL
// converts if the hardware differs); 0 when there is none.
SDL_AudioDeviceID openDevice(kv::Log& log, void* userdata, SDL_AudioCallback cb) {
  // A successful init is paired with one SDL_QuitSubSystem: below when the open fails, otherwise
  // in the destructor.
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
  // The last argument allows no changes, so the callback gets exactly the wanted format, which its
  // cast to float and its frame count rely on.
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
  // SDL opens a device paused, so no callback runs until here, when mixer_ is already built.
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

// The preparing thread refers to stopPreparing_, so it is joined before the members go. It looks
// at the flag only between sounds, so the join can last as long as the sound in hand. Closing the
// device then ends the callbacks before mixer_ is destroyed.
AudioOutput::~AudioOutput() {
  stopPreparing_ = true;
  if (preparer_.joinable()) preparer_.join();
  if (device_) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::callback(void* self, Uint8* stream, int bytes) {
  auto* out = static_cast<AudioOutput*>(self);
  // A stereo frame is two floats, so 8192 bytes are 1024 frames.
  out->mixer_.mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

namespace {
std::shared_ptr<const PcmClip> shared(PcmClip clip) {
  return clip.samples.empty() ? nullptr : std::make_shared<const PcmClip>(std::move(clip));
}

// A wait of zero seconds only polls and never blocks.
bool made(const std::shared_future<std::shared_ptr<const PcmClip>>& f) {
  return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
}  // namespace

void AudioOutput::prepareGeneratedSounds() {
  // The thread stays joinable after it has finished, so a second call does nothing at any time.
  if (preparer_.joinable()) return;
  std::vector<std::string> names = synthesizedMusicNames();
  names.insert(names.end(), synthesizedClipNames().begin(), synthesizedClipNames().end());
  std::erase_if(names, [this](const std::string& n) { return generated_.count(n) > 0; });
  std::vector<std::promise<std::shared_ptr<const PcmClip>>> made(names.size());
  // All futures are in the map before the thread starts; the thread owns only the names and the
  // promises.
  for (std::size_t i = 0; i < names.size(); ++i) preparing_.emplace(names[i], made[i].get_future().share());
  preparer_ = std::thread([names = std::move(names), made = std::move(made), &stop = stopPreparing_]() mutable {
    // Promises left over after an early stop are destroyed unset, which would make get() throw.
    // Only the destructor sets the flag, when nobody asks any more.
    for (std::size_t i = 0; i < names.size() && !stop; ++i) made[i].set_value(shared(synthesizeClip(names[i])));
  });
}

// Sounds already asked for have left preparing_ and are not waited for.
void AudioOutput::waitForGeneratedSounds() const {
  for (const auto& [name, sound] : preparing_) sound.wait();
}

// Follows the order of pcmFor: a clip with samples or a path does not use the generated sound of
// its name, so it has nothing to wait for.
bool AudioOutput::stillBeingMade(const kv::AudioClip& clip) const {
  if (!clip.samples.empty() || !clip.path.empty()) return false;
  auto p = preparing_.find(clip.name);
  return p != preparing_.end() && !made(p->second);
}

std::shared_ptr<const PcmClip> AudioOutput::generated(const std::string& name) {
  auto it = generated_.find(name);
  if (it != generated_.end()) return it->second;
  std::shared_ptr<const PcmClip> pcm;
  if (auto p = preparing_.find(name); p != preparing_.end()) {
    // Not made yet: made here as well, rather than waiting behind the
    // longer ones the thread makes first (what asks this early are the short
    // sounds played once; a loop starts once its own is ready, see syncSource).
    pcm = made(p->second) ? p->second.get() : shared(synthesizeClip(name));
    // If the sound was made here, the thread still finishes its own copy, which then goes unused.
    preparing_.erase(p);
  } else {
    pcm = shared(synthesizeClip(name));
  }
  // A null result is kept too, so an unknown name is not tried again on later calls.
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
  // Converts to mono floats but keeps the file's own rate, since the mixer resamples each clip
  // from its sampleRate.
  if (SDL_BuildAudioCVT(&cvt, blueprint.format, blueprint.channels, blueprint.freq, AUDIO_F32SYS, 1, blueprint.freq) < 0) {
    log_.warning("Sound '" + label + "': unsupported format in " + path);
    SDL_FreeWAV(buf);
    return nullptr;
  }
  // SDL converts in place and can need up to len * len_mult bytes on the way, so the data moves to
  // a buffer of that size first.
  std::vector<Uint8> work(static_cast<std::size_t>(len) * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(work.data(), buf, len);
  SDL_FreeWAV(buf);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(len);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    log_.warning("Sound '" + label + "': cannot convert " + path);
    return nullptr;
  }
  // A file already in mono floats needs no conversion, and len_cvt is not used then.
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
  // The key is a bare address that a new clip may reuse once the old one is freed; the weak
  // pointer tells the two apart. Of the clip's contents, only the sample count and the path are
  // compared.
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
  if (e.pcm && (clip->loopStart > 0 || clip->loopEnd > 0)) {
    // Loop points go on a copy, because the samples from generated() are shared by all clips of
    // that name.
    auto looped = std::make_shared<PcmClip>(*e.pcm);
    looped->loopStart = clip->loopStart;
    looped->loopEnd = clip->loopEnd;
    e.pcm = looped;
  }
  // Drop entries of clips nobody holds before adding.
  for (auto c = clips_.begin(); c != clips_.end();) c = c->second.source.expired() ? clips_.erase(c) : std::next(c);
  // A failed load is stored as null too. A looping source asks again every frame, and this keeps
  // it from reading the file and logging the warning each time.
  clips_[clip.get()] = e;
  return e.pcm;
}

// The voice id is dropped, so the sound cannot be steered later; it plays centred, at normal
// pitch, on the effects bus.
void AudioOutput::playNamed(const std::string& name, float volume) {
  Mixer::Params p;
  p.volume = volume;
  p.priority = kInterfacePriority;
  mixer_.play(generated(name), p);
}

namespace {
// A jump this far within one frame, or faster than any car goes, is a cut
// or a teleport, not motion.
constexpr float kTeleportMetres = 25;
constexpr float kFastestMotion = 100;  // m/s
constexpr float kSmoothingSeconds = 0.1f;

// Follows the measured speed smoothly, so frame-time jitter does not wobble
// the pitch; a moving body's own velocity is taken as it is.
kv::Vec3 trackVelocity(kv::Vec3 previous, kv::Vec3 from, kv::Vec3 to, float seconds, const kv::Rigidbody* body) {
  if (body && !body->isKinematic()) return body->velocity();
  // Dividing by a time this short would give a meaningless speed.
  if (seconds <= 1e-4f) return previous;
  const kv::Vec3 moved = to - from;
  // A jump of 30 m resets the velocity to rest. A shorter one that is still too fast, such as 5 m
  // in 1/60 s (300 m/s), keeps the previous velocity.
  if (moved.length() > kTeleportMetres) return {};
  const kv::Vec3 measured = moved * (1.0f / seconds);
  if (measured.length() > kFastestMotion) return previous;
  // At 60 frames a second each frame closes about a sixth of the gap; a frame of 0.1 s or more
  // takes the measured speed outright.
  return previous + (measured - previous) * std::min(1.0f, seconds / kSmoothingSeconds);
}
}  // namespace

void AudioOutput::syncListener(const SceneSnapshot& scene, float seconds) {
  const kv::Camera* camera = scene.mainCamera();
  if (!camera) return;
  const kv::Transform& t = camera->transform();
  const kv::Vec3 at = t.position();
  // Must run before the position is overwritten, since the speed is measured from the old one. The
  // first frame has no old one, so the listener starts at rest.
  listener_.velocity = listenerPlaced_ ? trackVelocity(listener_.velocity, listener_.position, at, seconds,
                                                       camera->gameObject().GetComponentInParent<kv::Rigidbody>())
                                       : kv::Vec3{};
  listener_.position = at;
  listener_.right = t.right();
  listenerPlaced_ = true;
}

Mixer::Params AudioOutput::paramsOf(const kv::AudioSource& s, const SourceState& st) const {
  Mixer::Params p;
  // A muted source keeps its voice at volume 0, so the clip runs on and is at the right place when
  // unmuted.
  p.volume = s.mute ? 0.0f : s.volume;
  p.pitch = s.pitch;
  p.loop = s.loop;
  p.priority = std::clamp(s.priority, kv::AudioSource::kHighestPriority, kv::AudioSource::kLowestPriority);
  p.bus = s.group == kv::AudioGroup::Music ? Bus::Music : Bus::Effects;
  if (s.spatialBlend > 0) {
    const Placement where = place(listener_, st.position, st.velocity, s);
    p.volume *= where.gain;
    p.pan = where.pan;
    p.pitch *= where.pitch;
  }
  return p;
}

void AudioOutput::syncSource(kv::AudioSource& s, float seconds) {
  auto it = sources_.find(&s);
  // A new source may sit at the address of a destroyed one; the Ref tells them apart, and the old
  // voice is stopped before its entry is replaced.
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
  if (s.spatialBlend > 0) {
    const kv::Vec3 at = s.transform().position();
    st.velocity = st.placed ? trackVelocity(st.velocity, st.position, at, seconds, s.gameObject().GetComponentInParent<kv::Rigidbody>())
                            : kv::Vec3{};
    st.position = at;
    st.placed = true;
  }
  const Mixer::Params params = paramsOf(s, st);

  const auto shots = s.takeOneShots();
  for (const auto& shot : shots) {
    // A muted one-shot starts no voice at all, unlike the main clip.
    if (s.mute) continue;
    Mixer::Params once = params;
    once.volume *= shot.volume;
    once.loop = false;
    // With the id dropped, a one-shot keeps the volume, pan and pitch of this frame to its end.
    mixer_.play(pcmFor(shot.clip), once);
  }
  const unsigned plays = s.playCount() - st.playCount;
  // One-shots are taken off the count: up by 3 with 2 one-shots is a restart, up by 2 is not.
  const bool restarted = plays > shots.size();
  st.playCount = s.playCount();

  if (!s.isPlaying() || !s.clip) {
    if (st.voice) mixer_.stop(st.voice);
    st.voice = 0;
    st.ended = false;
    return;
  }
  // Starts anew on a new Play(), a swapped clip, or a loop without a voice. The ended flag holds
  // back a finished clip, which would otherwise start again each frame.
  if (restarted || st.clip != s.clip.get() || (!st.voice && !st.ended)) {
    if (st.voice) mixer_.stop(st.voice);
    st.voice = 0;
    // A loop whose generated sound is still being made (the music, the
    // engine) starts in the frame it is ready, rather than holding this one
    // up for it.
    if (s.loop && stillBeingMade(*s.clip)) {
      // With the clip noted, no voice and ended false, the test above passes again next frame.
      st.clip = s.clip.get();
      st.ended = false;
      return;
    }
    st.voice = mixer_.play(pcmFor(s.clip), params);
    st.clip = s.clip.get();
    // A loop that found no free voice tries again next frame; a clip played
    // once that found none is over.
    st.ended = st.voice == 0 && !s.loop;
    return;
  }
  // The mixer has ended this voice or given its slot away. A loop that comes back next frame
  // starts from the beginning of its clip.
  if (st.voice && !mixer_.isPlaying(st.voice)) {
    st.voice = 0;
    st.ended = !s.loop;  // a loop that lost its voice to a more important sound comes back
  } else if (st.voice) {
    mixer_.set(st.voice, params);
  }
}

void AudioOutput::sync(const SceneSnapshot& scene, const kv::AudioSettings& settings, float seconds) {
  // Each level is clamped before multiplying, so a value above 1 in one cannot make up for a low
  // other.
  mixer_.setMasterVolume(std::clamp(settings.masterVolume, 0.0f, 1.0f) * std::clamp(settings.userVolume, 0.0f, 1.0f));
  mixer_.setBusVolume(Bus::Effects, settings.effectsVolume);
  mixer_.setBusVolume(Bus::Music, std::clamp(settings.musicVolume, 0.0f, 1.0f) * std::clamp(duck_, 0.0f, 1.0f));
  // The listener goes first, because placed sources are measured against it.
  syncListener(scene, seconds);
  for (auto& [ptr, st] : sources_) st.seen = false;
  for (kv::AudioSource* s : scene.audioSources) syncSource(*s, seconds);
  // Sources that went away (disabled, inactive, destroyed) fall silent.
  for (auto it = sources_.begin(); it != sources_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    // Stops only the source's main voice; its one-shots are not tracked here.
    if (it->second.voice) mixer_.stop(it->second.voice);
    it = sources_.erase(it);
  }
}

}  // namespace frontend
