#pragma once
// The promoted games' click state, as kept in memory and in Promodata.Gd.
#include <cstdint>
#include <string>
#include <vector>

struct PromoDataSerializeableScript {
  std::int32_t Id = 0;        // 1-based game number; entries may share one
  std::string gameLink;       // store page opened on a click
  bool isPromoClicked = false;

  bool operator==(const PromoDataSerializeableScript&) const = default;
};

// The root of the promotion file.
struct PromoDataSrialized {
  std::vector<PromoDataSerializeableScript> PromoListList;

  bool operator==(const PromoDataSrialized&) const = default;
};
