#pragma once
// The cross-promotion panel's catalogue, set by the designer; created once
// and kept across scene loads.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"

struct AdsList {
  std::string Name;
  std::shared_ptr<kv::Texture> Icon;
  std::shared_ptr<kv::Texture> RectangleIcon;
  std::string BundleId;  // the game's store package id
  std::string PunchLine;
  std::string Rating;
};

class PromoController : public kv::Component {
 public:
  static inline kv::Ref<PromoController> instance;
  std::vector<AdsList> adsList;

  void Awake() override {
    instance = this;
    engine().dontDestroyOnLoad(gameObject());
  }
};
