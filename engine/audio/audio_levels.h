#pragma once
// The player's own volume levels (master, effects, music), kept in the
// preference store so they survive a restart. The game's master volume (the
// sound switch, the pause dialogs) is separate and never stored here.
#include "engine/audio/audio.h"

namespace kv {

class PreferenceStore;

inline constexpr const char* kMasterVolumeKey = "MasterVolume";
inline constexpr const char* kEffectsVolumeKey = "EffectsVolume";
inline constexpr const char* kMusicVolumeKey = "MusicVolume";

// Reads the stored levels into `settings` (1 where none is stored; a stored
// value out of 0..1 is brought into it).
void loadAudioLevels(const PreferenceStore& prefs, AudioSettings& settings);
// Stores the levels and saves the store.
void storeAudioLevels(PreferenceStore& prefs, const AudioSettings& settings);

}  // namespace kv
