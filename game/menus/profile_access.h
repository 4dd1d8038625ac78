#pragma once
// The menus' way to the live profile: a weak handle on the profile store, so a
// screen that outlives the store fails with a clear error instead of reading
// freed memory.
#include "engine/core/handle.h"
#include "game/state/player_data.h"
#include "game/state/player_data_controller.h"

struct ProfileHandle {
  kv::Ref<PlayerDataController> store;

  ProfileHandle() = default;
  explicit ProfileHandle(kv::Ref<PlayerDataController> s) : store(std::move(s)) {}

  explicit operator bool() const { return static_cast<bool>(store); }
  PlayerDataSerializeable* operator->() const { return &store->playerData; }
  PlayerDataSerializeable& operator*() const { return store->playerData; }
};

// The profile of the live store (`PlayerDataController.Instance.playerData`).
inline ProfileHandle currentProfile() { return ProfileHandle(PlayerDataController::Instance); }

// Writes the whole profile through the live store.
inline void saveProfile() { PlayerDataController::Instance->Save(); }

// `CarsList[CurrentSelectedVehicle - 1]`, checked.
inline PlayerCar& selectedCar(PlayerDataSerializeable& p) {
  return p.CarsList.at(static_cast<std::size_t>(p.CurrentSelectedVehicle - 1));
}
// `envioronmentList[CurrentEnvironment - 1]`, checked.
inline PlayerEnvironment& currentEnvironment(PlayerDataSerializeable& p) {
  return p.envioronmentList.at(static_cast<std::size_t>(p.CurrentEnvironment - 1));
}
