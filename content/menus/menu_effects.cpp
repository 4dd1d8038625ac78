// The menu scene's effects: popups pop in, the loading title blinks.
#include "content/menus/ui_scene_build.h"
#include "game/effects/ui_effects.h"

namespace content::menus {

void addMenuEffects(MenuBuild& b) {
  kv::Engine::ConstructionScope scope(b.e);
  for (kv::GameObject* popup : b.popups) {
    if (!popup) continue;
    // The card (its frame) grows from nothing each time the popup opens.
    if (kv::GameObject* frame = popup->find("Frame")) frame->AddComponent<ScaleSample>();
    if (popup->name == "Loading")
      if (kv::GameObject* title = popup->find("Title"))
        title->AddComponent<BlinkText>().flashingText = title->GetComponent<kv::Text>();
  }
}

}  // namespace content::menus
