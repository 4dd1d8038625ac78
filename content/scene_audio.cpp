/*
 * Makes clips that carry only a name, with no samples or path, and looping music sources that use
 * them.
 */
#include "content/scene_audio.h"

namespace content {

std::shared_ptr<kv::AudioClip> namedClip(const char* name) {
  auto clip = std::make_shared<kv::AudioClip>();
  clip->name = name;
  return clip;
}

kv::AudioSource& addMusic(kv::Engine& e, const char* name) {
  // During a scene build Awake waits for the construction scope to close, so it sees the clip and
  // playOnAwake set below.
  auto& source = e.createObject("Music").AddComponent<kv::AudioSource>();
  source.clip = namedClip(name);
  source.loop = true;
  source.playOnAwake = true;
  source.group = kv::AudioGroup::Music;
  source.priority = kv::AudioSource::kHighestPriority;  // the music never gives its voice away
  source.volume = 0.4f;
  return source;
}

}  // namespace content
