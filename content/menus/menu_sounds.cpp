/*
 * Makes the menu's sound sources and volume rows, and runs them. buildMenuSounds creates one
 * source for each sound, plus the music; lockedSound reuses the locked source on other objects, so
 * it needs the finished MenuSounds. The rows' buttons call Softer or Louder by name with a level
 * number, and change() writes the new value into the engine's audio settings, stores it and
 * redraws the bars.
 */
#include "content/menus/menu_sounds.h"

#include <algorithm>
#include <cmath>

#include "content/menus/menu_widgets.h"
#include "content/scene_audio.h"
#include "engine/audio/audio_levels.h"
#include "engine/services/services.h"

namespace content::menus {

namespace p = ui::palette;

MenuSound::MenuSound() { expose("Play", &MenuSound::Play); }

void MenuSound::OnEnable() {
  if (playOnShow) Play();
}

void MenuSound::Play() {
  // With no mark set there is no condition; lockedSound leaves it unset when it gets no lockMark.
  if (onlyWhileShown && !onlyWhileShown->activeInHierarchy()) return;
  if (auto* s = source.getIfAlive()) s->Play();
}

SoundLevelsMenu::SoundLevelsMenu() {
  expose("Softer", &SoundLevelsMenu::Softer);
  expose("Louder", &SoundLevelsMenu::Louder);
}

void SoundLevelsMenu::OnEnable() { show(); }

// Points into the engine's own settings, so change() needs no separate step to apply a value. An
// unknown number gives null, which change() ignores.
float* SoundLevelsMenu::levelOf(int level) {
  kv::AudioSettings& a = engine().audio();
  switch (level) {
    case Master: return &a.userVolume;
    case Effects: return &a.effectsVolume;
    case Music: return &a.musicVolume;
    default: return nullptr;
  }
}

void SoundLevelsMenu::Softer(int level) { change(level, -step); }
void SoundLevelsMenu::Louder(int level) { change(level, step); }

// Louder from 0.72 gives 0.82, rounded to 0.8; softer from 0 gives -0.1, clamped to 0.
void SoundLevelsMenu::change(int level, float by) {
  float* value = levelOf(level);
  if (!value) return;
  // In whole steps, so ten presses always reach the end.
  *value = std::clamp(std::round((*value + by) / step) * step, 0.0f, 1.0f);
  // Without a preferences service the level still changes but is not stored.
  if (auto& prefs = engine().services().prefs) kv::storeAudioLevels(*prefs, engine().audio());
  show();
}

void SoundLevelsMenu::show() {
  // levelOf is never null for 0 to 2; a fourth bar would need its own case there.
  for (int i = 0; i < 3; ++i)
    if (auto* bar = bars[static_cast<std::size_t>(i)].getIfAlive()) bar->value = *levelOf(i);
}

namespace {

MenuSound& soundObject(kv::Engine& e, kv::GameObject& parent, const char* name, const char* clip) {
  auto& go = e.createObject(name, &parent);
  auto& source = go.AddComponent<kv::AudioSource>();
  source.clip = namedClip(clip);
  source.priority = 8;
  auto& sound = go.AddComponent<MenuSound>();
  sound.source = &source;
  return sound;
}

}  // namespace

MenuSounds buildMenuSounds(kv::Engine& e) {
  auto& root = e.createObject("MenuSounds");
  MenuSounds s;
  s.purchase = &soundObject(e, root, "Purchase", "purchase");
  s.locked = &soundObject(e, root, "Locked", "locked");
  addMusic(e, "music_menu");
  return s;
}

MenuSound& lockedSound(kv::Engine& e, const MenuSounds& sounds, kv::GameObject& host, kv::GameObject* lockMark,
                       bool playOnShow) {
  (void)e;
  auto& sound = host.AddComponent<MenuSound>();
  sound.source = sounds.locked->source;
  sound.playOnShow = playOnShow;
  if (lockMark) sound.onlyWhileShown = lockMark;
  return sound;
}

SoundLevelsMenu& buildSoundLevels(kv::Engine& e, kv::GameObject& card, float y, float rowHeight) {
  // Centred on the middle row: with y -88 and rowHeight 44 the group sits at -132, and its rows
  // land on -88, -132 and -176.
  auto& rows = ui::group(e, card, "SoundLevels", ui::centered(0, y - rowHeight, 600, rowHeight * 3));
  auto& menu = rows.AddComponent<SoundLevelsMenu>();
  const char* captions[3] = {"MASTER", "EFFECTS", "MUSIC"};
  const char* names[3] = {"Master", "Effects", "Music"};
  for (int i = 0; i < 3; ++i) {
    const float rowY = rowHeight * (1 - static_cast<float>(i));
    auto& row = ui::group(e, rows, names[i], ui::centered(0, rowY, 600, rowHeight));
    ui::label(e, row, "Caption", ui::centered(-215, 0, 170, rowHeight), captions[i], look::small).alignment =
        kv::TextAnchor::MiddleLeft;
    const float h = rowHeight - 8;
    // i is both the Level number and the index in bars, so captions and names must keep the enum's
    // order.
    ui::button(e, row, "Softer", ui::centered(-85, 0, h * 1.3f, h), "-", look::neutral, &menu, "Softer", i, look::body);
    auto& bar = ui::group(e, row, "Level", ui::centered(95, 0, 260, h * 0.55f));
    auto& fill = bar.AddComponent<kv::Image>();
    fill.color = p::accent;
    fill.raycastTarget = false;
    auto& slider = bar.AddComponent<kv::Slider>();
    slider.value = 1;
    menu.bars[static_cast<std::size_t>(i)] = &slider;
    ui::button(e, row, "Louder", ui::centered(270, 0, h * 1.3f, h), "+", look::neutral, &menu, "Louder", i, look::body);
  }
  return menu;
}

}  // namespace content::menus
