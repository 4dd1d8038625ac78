#pragma once
// The profile store: owns the live profile, loads GameState.Gd at creation
// (or makes a new profile from the designer's defaults) and saves it whole.
#include <atomic>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "game/state/player_data.h"

// The designer's default data, a component of the profile store's scene.
class PlayerData : public kv::Component, public PlayerDataDefaults {};

class PlayerDataController : public kv::Component {
 public:
  static inline kv::Ref<PlayerDataController> Instance;

  PlayerDataSerializeable playerData;
  kv::Ref<kv::GameObject> defaultPlayerDataObject;
  std::string fileName = "/GameState.Gd";
  // Off while a recorded attempt is played back: it was paid for already, so
  // what the replay's result screen adds stays in memory.
  bool saveToDisk = true;

  PlayerDataController();

  void Awake() override;

  // Reads the file (or makes a new profile when there is none or it cannot be
  // read), then brings the values into range (profile_range.h), logged as one warning.
  void Load();
  void LoadSaveDeafultData();
  void Save();
  void HandleIncreamentData();

  // The file's path: the persistent data directory followed by fileName.
  std::string path() const;
  // Whether the last save reached the disk (a failed save is logged and the
  // game goes on with the profile in memory). Waits for saves still being
  // written.
  bool lastSaveSucceeded() const;
  // The number of career levels (the designer's TotalLevels): the mega
  // levels' stars follow that many entries in StarsList.
  int totalLevels() const;

 private:
  const PlayerData* defaults() const;
  // Set by whoever writes the file: with background saves, the writer thread.
  std::shared_ptr<std::atomic<bool>> lastSaveOk_ = std::make_shared<std::atomic<bool>>(true);
};
