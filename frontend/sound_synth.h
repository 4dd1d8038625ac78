#pragma once
// Sounds the frontend makes itself. A clip that names one of them and has
// neither samples nor a file plays the generated sound, so scene builders can
// ask for "checkpoint" or "engine" without shipping audio files. Looping
// sounds ("engine", "skid", "nitro", "wind") repeat seamlessly; the engine
// hum is meant to be pitched by the source.
#include <string>
#include <vector>

#include "frontend/audio_mixer.h"

namespace frontend {

// "checkpoint", "engine", "click", "crash", "landing", "scrape", "skid",
// "nitro", "wind", "explosion", "countdown", "go", "star", "coin", "pickup",
// "purchase", "locked", "win", "lose".
const std::vector<std::string>& synthesizedClipNames();

// The generated sound of that name (case-insensitive), or the music of that
// name (music_synth.h), or an empty clip.
PcmClip synthesizeClip(const std::string& name);

}  // namespace frontend
