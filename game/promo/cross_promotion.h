#pragma once
// The cross-promotion panel: a random game of the catalogue (icon, banner,
// name, punch line, rating), another every 5 seconds while the panel exists;
// install opens the game's store page, close hides the panel until the
// OUR GAMES button opens it again.
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

class CrossPromotion : public kv::Component {
 public:
  static constexpr float kRotationSeconds = 5;

  kv::Ref<kv::Image> myIconImage;
  kv::Ref<kv::Image> rectangleImage;
  kv::Ref<kv::Text> gameName;
  kv::Ref<kv::Text> punchLine;
  kv::Ref<kv::Text> rating;
  std::string bundleID;
  std::int32_t randomIndex = 0;
  // The store's app-details page up to the package id ("...details?id=").
  std::string storePagePrefix;

  CrossPromotion();
  void OnEnable() override;
  void OnDisable() override;

  void Setup();
  void OnInstallClick();
  void OnClose();
};

// A control that opens the panel; it hides itself once the panel is gone.
class CrossPromotionButton : public kv::Component {
 public:
  kv::Ref<kv::GameObject> panel;

  CrossPromotionButton();
  void Update() override;
  void Open();
};
