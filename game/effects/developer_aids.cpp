/*
 * Polls three keys to change the global time scale or request a screenshot, and separately works
 * out box shapes for the editor from zone colliders.
 */
#include "game/effects/developer_aids.h"

#include <ctime>

#include "engine/physics/collider.h"
#include "engine/render/screen_capture.h"
#include "engine/services/data_dir.h"
#include "engine/services/services.h"

using namespace kv;

std::string ScreenShotTaker::fileName(const std::tm& local) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(stamp) + ".png";
}

void ScreenShotTaker::Update() {
  const Input& in = engine().input();
  Time& time = engine().time();
  if (in.GetKeyDown(kFreezeKey)) {
    // Freezes only from normal speed, so a time scale set elsewhere is not overwritten.
    if (time.timeScale == 1.0f) {
      time.timeScale = kFrozenScale;
      frozeIt_ = true;
    }
  } else if (in.GetKeyDown(kResumeKey)) {
    // Both must hold: if something else changed the scale since the freeze, it stays and only the
    // flag is cleared.
    if (frozeIt_ && time.timeScale == kFrozenScale) time.timeScale = 1;
    frozeIt_ = false;
  } else if (in.GetKeyDown(kShotKey)) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const auto& dir = engine().services().dataDirectory;
    const std::string name = fileName(local);
    // Without a data directory the bare file name is passed.
    engine().system<ScreenCapture>().CaptureScreenshot(dir ? dir->file(name) : name, kSuperSize);
  }
}

std::vector<BrakeZoneGizmo> SAICBrakeZonesContainer::OnDrawGizmos() const {
  std::vector<BrakeZoneGizmo> out;
  for (const auto& zone : brakeZones) {
    if (!zone) continue;
    auto* box = zone->GetComponent<BoxCollider>();
    if (!box) continue;
    const Transform& t = zone->transform();
    BrakeZoneGizmo g;
    // The collider's centre is in the zone's own space, so it needs the full transform.
    g.position = t.transformPoint(box->center);
    g.rotation = t.rotation();
    g.size = scale(box->size, t.lossyScale());
    out.push_back(g);
  }
  return out;
}
