#pragma once
// Audio sources the scene builders declare: clips named for the window's
// generated sounds, and each scene's music.
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"

namespace content {

// A clip the window generates by its name (frontend/README.md lists them).
std::shared_ptr<kv::AudioClip> namedClip(const char* name);

// A "Music" object playing the named music in a loop from the scene's start,
// under the player's music level.
kv::AudioSource& addMusic(kv::Engine& e, const char* name);

}  // namespace content
