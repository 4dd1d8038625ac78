#include "content/level/desktop_keys.h"

#include "game/play/vehicle_spawner.h"

namespace content::level {

bool DesktopKeys::resetPromptUp() const {
  const VehicleSpawner* s = spawner.getIfAlive();
  return s && s->reviveText && !s->reviveText->text.empty();
}

void DesktopKeys::Update() {
  const kv::Input& in = engine().input();
  // The same as tapping the prompt, and only while it asks for it.
  if (in.GetKeyDown(kv::Key::R) && resetPromptUp())
    if (auto* prompt = resetPrompt.getIfAlive()) prompt->press();
}

}  // namespace content::level
