#include "content/level/ghost_builder.h"

#include "content/level/vehicle_model.h"
#include "content/ui/ui_builder.h"
#include "engine/services/data_dir.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "game/play/hud_menu_manager.h"
#include "game/replay/ghost_car.h"
#include "game/replay/replay_library.h"
#include "game/replay/replay_recorder.h"
#include "game/state/mconstants.h"

namespace content::level {

namespace {

std::shared_ptr<const replay::Replay> levelGhost(kv::Engine& e) {
  if (ReplayRecorder::next.replay || MConstants::CurrentGameMode == GAME_MODES::FREE) return nullptr;
  const auto& services = e.services();
  if (!services.dataDirectory) return nullptr;
  replay::ReplayLibrary library(services.dataDirectory->file("replays"), e.log());
  std::optional<replay::Replay> best = library.ghost(MConstants::CurrentGameMode, MConstants::CurrentLevelNumber);
  if (!best) return nullptr;
  return std::make_shared<const replay::Replay>(std::move(*best));
}

// The car's shape in one see-through colour, without a collider or a shadow.
kv::GameObject& ghostModel(kv::Engine& e, const VehicleLook& look) {
  const VehicleFrame f = vehicleFrame(look);
  const VehicleMeshes meshes = vehicleMeshes(look);
  auto glass = std::make_shared<kv::Material>();
  glass->name = "Ghost";
  glass->color = {0.6f, 0.9f, 1.0f, 0.5f};
  glass->transparent = true;
  glass->emission = 0.35f;
  auto& car = e.createObject("GhostCar");
  car.AddComponent<kv::MeshFilter>().mesh = meshes.body;
  auto& body = car.AddComponent<kv::MeshRenderer>();
  body.setMaterial(glass);
  body.castShadows = false;
  for (int i = 0; i < 4; ++i) {
    const float x = i % 2 == 0 ? -f.wheelX : f.wheelX, z = i < 2 ? f.wheelZ : -f.wheelZ;
    auto& wheel = e.createObject("Wheel" + std::to_string(i + 1), &car);
    wheel.transform().setLocalPosition({x, f.wheelRadius, z});
    wheel.transform().setLocalScale({i % 2 == 0 ? -1.0f : 1.0f, 1, 1});
    wheel.AddComponent<kv::MeshFilter>().mesh = meshes.wheel;
    auto& r = wheel.AddComponent<kv::MeshRenderer>();
    r.setMaterial(glass);
    r.castShadows = false;
  }
  return car;
}

}  // namespace

GhostCar& buildGhost(kv::Engine& e, const LevelScene& data, const LevelUi& ui) {
  auto& go = e.createObject("Ghost");
  auto& ghost = go.AddComponent<GhostCar>();
  ghost.ghost = levelGhost(e);
  if (ghost.ghost) {
    const std::size_t v = static_cast<std::size_t>(ghost.ghost->header.vehicle - 1);
    if (v < data.vehicles.size()) {
      kv::GameObject& model = ghostModel(e, data.vehicles[v]);
      const replay::Pose start = ghost.ghost->poseAt(0);
      model.transform().setPosition(start.position);
      model.transform().setRotation(start.rotation);
      ghost.model = &model;
    }
  }
  // The split shows on the status card's last row, under the clock.
  if (kv::GameObject* status = ui.status ? ui.status : ui.hud ? &ui.hud->gameObject() : nullptr) {
    kv::Text& split = ui::label(e, *status, "GhostSplit", ui::at(0.5f, 1, 0, -124, hud_layout::kStatusWidth - 10, 34),
                                "", 28, ui::palette::text);
    split.bold = true;
    split.gameObject().SetActive(false);
    ghost.splitLabel = &split;
  }
  if (kv::GameObject* win = ui.summary[0].panel) {
    kv::Text& result = ui::label(e, *win, "GhostDifference", ui::centered(0, -120, 640, 40), "", 28, ui::palette::text);
    result.gameObject().SetActive(false);
    ghost.resultLabel = &result;
  }
  return ghost;
}

}  // namespace content::level
