#pragma once
// Developer aids: a freeze / resume / screenshot keyboard helper, and the
// container that shows the AI cars' brake zones as red boxes in the editor.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"

// F6 nearly freezes the game (time scale 0.0001), F7 resumes it, F8 saves a
// screenshot at 4 × the window's size into the data directory, named by the
// local time ("2026-12-25_03-04-05.png"). One key a frame, in that order.
// The keys are the function keys nothing else uses (the letters drive the
// car and work the HUD), and resuming only undoes this helper's own freeze,
// so a pause dialog's time scale is left alone.
class ScreenShotTaker : public kv::Component {
 public:
  static constexpr kv::Key kFreezeKey = kv::Key::F6;
  static constexpr kv::Key kResumeKey = kv::Key::F7;
  static constexpr kv::Key kShotKey = kv::Key::F8;
  static constexpr float kFrozenScale = 0.0001f;
  static constexpr int kSuperSize = 4;

  void Update() override;
  // The file name for a local time: "yyyy-MM-dd_HH-mm-ss.png".
  static std::string fileName(const std::tm& local);

 private:
  bool frozeIt_ = false;
};

// The red box an editor draws for one brake zone.
struct BrakeZoneGizmo {
  kv::Vec3 position;  // the zone's box centre in the world
  kv::Quat rotation;
  kv::Vec3 size;      // the box collider's size, scaled by the zone's transform
  kv::Color color{1, 0, 0, 0.25f};
};

class SAICBrakeZonesContainer : public kv::Component {
 public:
  std::vector<kv::Ref<kv::GameObject>> brakeZones;

  // What the scene editor draws: each zone's box collider as a translucent
  // red box in the zone's own transform. Nothing runs in play.
  std::vector<BrakeZoneGizmo> OnDrawGizmos() const;
};
