#pragma once
// The level scene's help for a desktop player: the controls overlay listing
// every key and controller button, the keys that drive it, and the HUD's
// guides (checkpoint counter, distance and missed notice, course map, nitro
// gauge, countdown).
#include "content/level/desktop_keys.h"
#include "content/level/hud_guides.h"
#include "content/level/level_ui.h"

namespace vehicle {
class MobileButtons;
}

namespace content::level {

// One line of the controls overlay: what to press, what it does.
struct ControlLine {
  const char* press;
  const char* does;
};
extern const ControlLine kKeyboardControls[];
extern const int kKeyboardControlCount;
extern const ControlLine kControllerControls[];
extern const int kControllerControlCount;

ControlsOverlay& buildControlsOverlay(kv::Engine& e);

// The desktop keys of a level, bound to its HUD, pause menu and overlay.
DesktopKeys& buildDesktopKeys(kv::Engine& e, LevelUi& ui, VehicleSpawner& spawner, ControlsOverlay& overlay,
                              vehicle::MobileButtons& buttons);

class CourseMap;

struct HudGuides {
  CourseProgress* progress = nullptr;
  CourseMap* map = nullptr;
  NitroGauge* nitro = nullptr;
  StartCountdown* countdown = nullptr;
};
HudGuides buildHudGuides(kv::Engine& e, LevelUi& ui, vehicle::MobileButtons& buttons);

}  // namespace content::level
