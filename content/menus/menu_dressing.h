#pragma once
// Small behaviours of the menu scene's content: which level grid and title
// the level screen shows, the showroom's vehicle name, the drive-in of a
// vehicle brought on display, and the loading bar's fill.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/animation.h"
#include "engine/ui/ui.h"

class Loading;

namespace content::menus {

// On the level screen: the career grid in the career, the mega-ramp grid in
// the mega-ramp series (activated before the buttons draw themselves).
class LevelGridSwitch : public kv::Component {
 public:
  kv::Ref<kv::GameObject> careerGrid;
  kv::Ref<kv::GameObject> megaGrid;
  kv::Ref<kv::Text> title;
  void OnEnable() override;
};

// Shows the selected vehicle's name while the showroom is up.
class ShowroomNameLabel : public kv::Component {
 public:
  std::vector<std::string> names;  // vehicle n - 1
  kv::Ref<kv::Text> label;
  void Update() override;
};

// The clip of a showroom vehicle: while its Animator is enabled it drives in
// from `entry` to the display spot, then the Animator switches off again.
class ShowroomCarEntrance : public kv::Component {
 public:
  kv::Vec3 entry;
  kv::Vec3 spot;
  float duration = 0.9f;
  void Update() override;

 private:
  float t_ = -1;  // < 0: not playing
};

// Fills the loading panel's bar over its first second and a half.
class LoadingBarFeed : public kv::Component {
 public:
  kv::Ref<Loading> loading;
  float seconds = 1.5f;
  void OnEnable() override;
  void Update() override;

 private:
  float t_ = 0;
};

}  // namespace content::menus
