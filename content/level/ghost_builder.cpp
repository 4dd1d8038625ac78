/*
 * Chooses which recorded run, if any, is raced in this level and builds what shows it: a
 * see-through car and the text labels around it. The GhostCar component is created first, and the
 * chosen replay is stored on it. Only if a replay was found, and its vehicle number is known to
 * the level data, is a model built and placed. The labels depend on their parent panels instead,
 * so they can exist with no ghost, and each starts inactive.
 */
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
#include "game/replay/world_ghosts.h"
#include "game/state/mconstants.h"

namespace content::level {

namespace {

constexpr float kOwnerWidth = 360;

// The world ghost chosen on the board for the level when it is kept and can
// be raced here, else the player's own best.
void pickLevelGhost(kv::Engine& e, GhostCar& car) {
  if (ReplayRecorder::next.replay || MConstants::CurrentGameMode == GAME_MODES::FREE) return;
  const auto& services = e.services();
  if (!services.dataDirectory) return;
  const GAME_MODES mode = MConstants::CurrentGameMode;
  const int level = MConstants::CurrentLevelNumber;
  // Without prefs there is no choice to read, so the player's own best is used.
  if (const auto chosen = services.prefs ? replay::chosenRaceGhost(*services.prefs, mode, level) : std::nullopt) {
    replay::WorldGhosts kept(services.dataDirectory->file("world-ghosts"), e.log());
    // The choice is only an id: its replay may no longer be kept, or may belong to another level.
    // Both cases log the warning and fall through to the library below.
    if (std::optional<replay::Replay> world = kept.cached(chosen->id); world && replay::racesOn(world->header, mode, level)) {
      car.ghost = std::make_shared<const replay::Replay>(std::move(*world));
      car.worldDriver = chosen->name.empty() ? std::string("(no name)") : chosen->name;
      return;
    }
    e.log().warning("The world ghost chosen for this level cannot be raced: the player's own best drives instead");
  }
  replay::ReplayLibrary library(services.dataDirectory->file("replays"), e.log());
  std::optional<replay::Replay> best = library.ghost(mode, level);
  // With no best attempt, car.ghost stays null and buildGhost makes no model.
  if (best) car.ghost = std::make_shared<const replay::Replay>(std::move(*best));
}

// The car's shape in one see-through colour, without a collider or a shadow.
kv::GameObject& ghostModel(kv::Engine& e, const VehicleLook& look) {
  const VehicleFrame f = vehicleFrame(look);
  const VehicleMeshes meshes = vehicleMeshes(look);
  // The body and the four wheels are given this one material, so they share one tint and
  // transparency.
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
    // Even i sits at negative x, and the first two at positive z: i = 2 gives (-wheelX, -wheelZ).
    const float x = i % 2 == 0 ? -f.wheelX : f.wheelX, z = i < 2 ? f.wheelZ : -f.wheelZ;
    auto& wheel = e.createObject("Wheel" + std::to_string(i + 1), &car);
    wheel.transform().setLocalPosition({x, f.wheelRadius, z});
    // Mirroring in x lets the one wheel mesh serve both sides of the car.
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
  pickLevelGhost(e, ghost);
  if (ghost.ghost) {
    // Vehicle numbers in the header start at 1, so 3 reads index 2. A 0 wraps to a huge index,
    // which the bounds check rejects.
    const std::size_t v = static_cast<std::size_t>(ghost.ghost->header.vehicle - 1);
    if (v < data.vehicles.size()) {
      kv::GameObject& model = ghostModel(e, data.vehicles[v]);
      // Starting at the recording's first pose keeps the model from standing at the origin until
      // something moves it.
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
  // Whose ghost drives, when it is not the player's own: under the course map
  // at the top right, clear of the road ahead.
  if (ui.hud) {
    namespace hl = hud_layout;
    // The x offset is -20 - 360 / 2 = -200: half the width is added to the 20 margin, so a new
    // kOwnerWidth keeps the right edge in place.
    kv::Text& owner = ui::label(e, ui.hud->gameObject(), "GhostOwner",
                                ui::at(1, 1, -20 - kOwnerWidth / 2, -hl::kMapTop - hl::kMapSize - 22, kOwnerWidth, 30), "",
                                20, ui::palette::text, kv::TextAnchor::MiddleRight);
    owner.bold = true;
    owner.gameObject().SetActive(false);
    ghost.ownerLabel = &owner;
  }
  // Only the first summary panel gets the difference label; without that panel, resultLabel is not
  // set here.
  if (kv::GameObject* win = ui.summary[0].panel) {
    kv::Text& result = ui::label(e, *win, "GhostDifference", ui::centered(0, -120, 640, 40), "", 28, ui::palette::text);
    result.gameObject().SetActive(false);
    ghost.resultLabel = &result;
  }
  return ghost;
}

}  // namespace content::level
