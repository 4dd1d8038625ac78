#include "game/state/player_data_controller.h"

#include "engine/services/data_dir.h"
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

const PlayerData* PlayerDataController::defaults() const {
  if (!defaultPlayerDataObject) return nullptr;
  return defaultPlayerDataObject->GetComponent<PlayerData>();
}

void PlayerDataController::Load() {
  // A missing file is a first run. An unreadable one has been kept aside
  // (and logged) by the file store; the game then starts as on a first run.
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
  ProfileFile store(engine().log());
  lastSaveOk_ = static_cast<bool>(store.save(path(), playerData));
}

void PlayerDataController::HandleIncreamentData() {
  if (const PlayerData* d = defaults()) extendStars(playerData, d->TotalLevels);
}
