#include "game/state/player_data_controller.h"

#include "engine/services/data_dir.h"
#include "engine/services/save_queue.h"
#include "engine/services/services.h"
#include "game/state/profile_file.h"
#include "game/state/profile_range.h"

PlayerDataController::PlayerDataController() {
  expose("Load", &PlayerDataController::Load);
  expose("LoadSaveDeafultData", &PlayerDataController::LoadSaveDeafultData);
  expose("Save", &PlayerDataController::Save);
  expose("HandleIncreamentData", &PlayerDataController::HandleIncreamentData);
}

void PlayerDataController::Awake() {
  Instance = this;  // replaces any earlier store without checking
  Load();
  engine().dontDestroyOnLoad(gameObject());
}

std::string PlayerDataController::path() const {
  return engine().services().dataDirectory->path() + fileName;
}

int PlayerDataController::totalLevels() const {
  const PlayerData* d = defaults();
  return d ? d->TotalLevels : PlayerDataDefaults{}.TotalLevels;
}

const PlayerData* PlayerDataController::defaults() const {
  if (!defaultPlayerDataObject) return nullptr;
  return defaultPlayerDataObject->GetComponent<PlayerData>();
}

void PlayerDataController::Load() {
  // A missing file is a first run. An unreadable one has been kept aside
  // (and logged) by the file store; the game then starts as on a first run.
  engine().services().saves->flush();  // a save still in flight lands first
  ProfileFile store(engine().log());
  ProfileLoad loaded = store.load(path());
  if (loaded.status != ProfileLoad::Status::Loaded) {
    LoadSaveDeafultData();
    return;
  }
  playerData = std::move(loaded.profile);
  HandleIncreamentData();
  // Values the game cannot use are brought into range once, here; the file
  // keeps them until the player next changes something and the game saves.
  if (const PlayerData* d = defaults()) {
    const std::vector<std::string> changes = bringIntoRange(playerData, *d);
    if (!changes.empty()) {
      std::string list;
      for (const std::string& c : changes) list += (list.empty() ? "" : ", ") + c;
      engine().log().warning("GameState.Gd: values out of range were brought into range: " + list);
    }
  }
}

void PlayerDataController::LoadSaveDeafultData() {
  if (const PlayerData* d = defaults()) {
    playerData = makeNewProfile(*d);
  } else {
    engine().log().error("PlayerDataController: no PlayerData default data; the profile starts from the record's values");
    playerData = makeNewProfile(PlayerDataDefaults{});
  }
  Save();
}

void PlayerDataController::Save() {
  // A read-only data directory keeps the profile in memory only (said once at start).
  if (!saveToDisk || engine().services().dataDirectory->readOnly()) return;
  // Serialized and checked here; the writing (and its flushes to disk) is the
  // save queue's, off the main thread in the game.
  ProfileFile store(engine().log());
  store.save(path(), playerData, *engine().services().saves,
             [ok = lastSaveOk_](const kv::FileResult& r) { ok->store(static_cast<bool>(r)); });
}

bool PlayerDataController::lastSaveSucceeded() const {
  engine().services().saves->flush();
  return lastSaveOk_->load();
}

void PlayerDataController::HandleIncreamentData() {
  if (const PlayerData* d = defaults()) extendStars(playerData, d->TotalLevels);
}
