#pragma once
// The menu scene's own sounds beside the window's click on every control:
// a chime when a purchase is confirmed, a "no" on a lock (a locked level, the
// mega-ramp lock, play with a locked vehicle, the out-of-cash notice), the
// menu music, and the settings' volume rows (master, effects, music) that
// the player's levels are kept in.
#include <array>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace content::menus {

// Plays `source` when a control bound to "Play" is used, or each time its
// object is shown (`playOnShow`); with `onlyWhileShown`, only while that
// object is shown (a lock's mark).
class MenuSound : public kv::Component {
 public:
  kv::Ref<kv::AudioSource> source;
  bool playOnShow = false;
  kv::Ref<kv::GameObject> onlyWhileShown;

  MenuSound();
  void OnEnable() override;
  void Play();
};

// The volume rows: a bar per level with a softer and a louder control, a
// tenth at a time. Every change takes effect at once and is kept.
class SoundLevelsMenu : public kv::Component {
 public:
  enum Level { Master = 0, Effects = 1, Music = 2 };
  std::array<kv::Ref<kv::Slider>, 3> bars;
  float step = 0.1f;

  SoundLevelsMenu();
  void OnEnable() override;
  void Softer(int level);
  void Louder(int level);

 private:
  void change(int level, float by);
  float* levelOf(int level);
  void show();
};

struct MenuSounds {
  MenuSound* purchase = nullptr;
  MenuSound* locked = nullptr;
};

// The scene's "MenuSounds" object (the purchase chime and the "no") and its
// music.
MenuSounds buildMenuSounds(kv::Engine& e);
// A "no" on `host` sharing the scene's: shown (playOnShow) or pressed while
// `lockMark` shows.
MenuSound& lockedSound(kv::Engine& e, const MenuSounds& sounds, kv::GameObject& host, kv::GameObject* lockMark,
                       bool playOnShow);
// The three volume rows on a card, the first centred at `y`, `rowHeight` apart.
SoundLevelsMenu& buildSoundLevels(kv::Engine& e, kv::GameObject& card, float y, float rowHeight);

}  // namespace content::menus
