/*
 * Moves the three player levels between the preference store and AudioSettings; the MasterVolume
 * key belongs to userVolume, not to masterVolume.
 */
#include "engine/audio/audio_levels.h"

#include <algorithm>

#include "engine/services/prefs.h"

namespace kv {

void loadAudioLevels(const PreferenceStore& prefs, AudioSettings& settings) {
  auto level = [&](const char* key) { return std::clamp(prefs.GetFloat(key, 1.0f), 0.0f, 1.0f); };
  settings.userVolume = level(kMasterVolumeKey);
  settings.effectsVolume = level(kEffectsVolumeKey);
  settings.musicVolume = level(kMusicVolumeKey);
}

void storeAudioLevels(PreferenceStore& prefs, const AudioSettings& settings) {
  // Levels are written as they stand, since loading clamps them.
  prefs.SetFloat(kMasterVolumeKey, settings.userVolume);
  prefs.SetFloat(kEffectsVolumeKey, settings.effectsVolume);
  prefs.SetFloat(kMusicVolumeKey, settings.musicVolume);
  prefs.Save();
}

}  // namespace kv
