#pragma once
// The promotion store: owns the promoted games' click state, loads
// Promodata.Gd when created (or builds it from the designer's default list)
// and saves it whole.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/promo/promo_data.h"

// One promoted game of the designer's default list.
struct PromoDataScript {
  std::int32_t Id = 0;
  std::string gameLink;
  bool isPromoClicked = false;
};

// The designer's default list, a component beside the store.
class PromoData : public kv::Component {
 public:
  std::vector<PromoDataScript> PromoListList;
};

class PromoDataController : public kv::Component {
 public:
  static inline kv::Ref<PromoDataController> Instance;

  PromoDataSrialized playerData;
  kv::Ref<kv::GameObject> defaultPlayerDataObject;
  std::string fileName = "/Promodata.Gd";

  PromoDataController();
  void Awake() override;

  void Load();
  void LoadSaveDeafultData();
  void Save();

  // The persistent data directory followed by fileName.
  std::string path() const;

 private:
  void fillFromDefaults();
};
