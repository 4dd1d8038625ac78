#include "game/promo/promo_data_controller.h"

#include "engine/services/data_dir.h"
#include "engine/services/services.h"
#include "game/promo/promo_codec.h"

PromoDataController::PromoDataController() {
  expose("Load", &PromoDataController::Load);
  expose("LoadSaveDeafultData", &PromoDataController::LoadSaveDeafultData);
  expose("Save", &PromoDataController::Save);
}

void PromoDataController::Awake() {
  Instance = this;
  Load();
  engine().dontDestroyOnLoad(gameObject());
}

std::string PromoDataController::path() const { return engine().services().dataDirectory->path() + fileName; }

void PromoDataController::Load() {
  PromoFile file(engine().log());
  PromoLoad loaded = file.load(path());
  if (loaded.status == PromoLoad::Status::Missing) {
    LoadSaveDeafultData();
    return;
  }
  engine().log().info("Path " + engine().services().dataDirectory->path() + fileName);
  if (loaded.status != PromoLoad::Status::Loaded) {
    // The file layer has kept the unreadable file aside (and said so): start
    // again from the designer's list rather than with no games at all. If it
    // could not be moved, it is not written over either.
    if (!loaded.keptAs.empty()) {
      LoadSaveDeafultData();
    } else {
      fillFromDefaults();
      engine().log().warning("Promodata.Gd could not be kept aside; the promoted games start from the defaults unsaved");
    }
    return;
  }
  playerData = std::move(loaded.promo);
}

void PromoDataController::fillFromDefaults() {
  playerData = PromoDataSrialized{};
  const PromoData* defaults = defaultPlayerDataObject ? defaultPlayerDataObject->GetComponent<PromoData>() : nullptr;
  if (defaults)
    for (const PromoDataScript& d : defaults->PromoListList)
      playerData.PromoListList.push_back({d.Id, d.gameLink, d.isPromoClicked});
}

void PromoDataController::LoadSaveDeafultData() {
  fillFromDefaults();
  Save();
}

void PromoDataController::Save() {
  if (engine().services().dataDirectory->readOnly()) return;  // kept in memory only
  PromoFile file(engine().log());
  (void)file.save(path(), playerData);
}
