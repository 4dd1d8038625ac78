#include "content/profile_store_builder.h"

#include "content/content_cache.h"
#include "content/content_dir.h"
#include "content/default_data_loader.h"

namespace content {

PlayerDataDefaults loadDefaultData(const std::string& contentFolder) { return loadDefaultPlayerData(contentFolder); }

PlayerDataDefaults loadDefaultData() { return loadDefaultData(builtInContentDir()); }

PlayerDataController& buildProfileStore(kv::Engine& engine) {
  // The defaults are read before any object exists, so a malformed file stops
  // start-up without leaving half a store behind.
  const PlayerDataDefaults& values = contentCache(engine).defaults();
  kv::Engine::ConstructionScope scope(engine);
  auto& root = engine.createObject("PlayerDataController");
  auto& defaultsObject = engine.createObject("DefaultPlayerData", &root);
  auto& data = defaultsObject.AddComponent<PlayerData>();
  static_cast<PlayerDataDefaults&>(data) = values;
  auto& store = root.AddComponent<PlayerDataController>();
  store.defaultPlayerDataObject = &defaultsObject;
  return store;
}

}  // namespace content
