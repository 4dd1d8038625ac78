#pragma once
// The cross-promotion's designer data, content/data/promo.json, edited by hand:
//   storePagePrefix  the store's app-details page up to the package id
//   promotions       the promoted-game button's default list: id (1-based,
//                    also the picture number), gameLink, clicked
//   buttonPictures   the button's picture of game id at position id - 1
//   catalogue        the panel's games: name, icon, banner, bundleId (a store
//                    package id), punchLine, rating
// Pictures are PNG files below the content folder (made by
// scripts/make-promo-art.py). Every field must be present with the right
// type; unknown fields, unopenable links, bad package ids and missing
// pictures are errors.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render.h"
#include "game/promo/promo_data_controller.h"

namespace content {

class PromoContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PromoCatalogueEntry {
  std::string name, icon, banner, bundleId, punchLine, rating;
};

struct PromoContent {
  std::string storePagePrefix;
  std::vector<PromoDataScript> promotions;
  std::vector<std::string> buttonPictures;  // paths below the content folder
  std::vector<PromoCatalogueEntry> catalogue;
};

// `dir` is the content folder; pictures must exist below it.
PromoContent parsePromoContent(std::string_view text, const std::string& file, const std::string& dir);
PromoContent loadPromoContent(const std::string& dir);

// A picture of the content folder as the renderer loads it.
std::shared_ptr<kv::Texture> promoPicture(const std::string& path);

// The promotion store (with its default list) and the panel's catalogue,
// both kept for the whole run: part of the boot scene.
void buildPromoStore(kv::Engine& engine, const PromoContent& promo);

}  // namespace content
