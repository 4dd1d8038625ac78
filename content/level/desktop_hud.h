#pragma once
// The level scene's help for a desktop player: the controls overlay listing
// every key and controller button, the keys that drive it, and the HUD's
// guides (checkpoint counter, distance and missed notice, course map, nitro
// gauge, countdown).
#include <string>
#include <vector>

#include "content/level/desktop_keys.h"
#include "engine/input/key_bindings.h"
#include "content/level/hud_guides.h"
#include "content/level/level_ui.h"

namespace vehicle {
class MobileButtons;
}

namespace content::level {

// One line of the controls overlay: what to press, what it does.
struct ControlLine {
  std::string press;
  std::string does;
};
// The keyboard's lines with the player's own keys, and the controller's.
std::vector<ControlLine> keyboardControls(const kv::KeyBindings& keys);
std::vector<ControlLine> controllerControls();

ControlsOverlay& buildControlsOverlay(kv::Engine& e);

// The desktop keys of a level, bound to its HUD, pause menu and overlay.
DesktopKeys& buildDesktopKeys(kv::Engine& e, LevelUi& ui, VehicleSpawner& spawner, ControlsOverlay& overlay,
                              vehicle::MobileButtons& buttons);

class CourseMap;

// While the reset key is held: the fill up to the quick restart.
class RestartHold : public kv::Component {
 public:
  kv::Ref<kv::GameObject> plate;
  kv::Ref<kv::Image> fill;
  float showAfter = 0.12f;  // share of the hold before it shows (a tap is a reset)
  void LateUpdate() override;
};

struct HudGuides {
  CourseProgress* progress = nullptr;
  CourseMap* map = nullptr;
  NitroGauge* nitro = nullptr;
  StartCountdown* countdown = nullptr;
};
HudGuides buildHudGuides(kv::Engine& e, LevelUi& ui, vehicle::MobileButtons& buttons);

}  // namespace content::level
