#pragma once
// The game's music, composed here and rendered at start: "music_menu", an
// easy-going loop for the menus, and "music_level", a driving one for the
// levels. Each is an intro bar followed by a loop region (the clip's loop
// points); notes that ring past the loop's end are folded back onto its
// start, so the loop repeats without a seam.
#include <string>
#include <vector>

#include "frontend/audio_mixer.h"

namespace frontend {

// The music of that name, or an empty clip.
PcmClip synthesizeMusic(const std::string& name);
// The names synthesizeMusic knows, the menus' first.
const std::vector<std::string>& synthesizedMusicNames();

}  // namespace frontend
