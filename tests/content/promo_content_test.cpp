// promo.json: the shipped file reads, and each kind of designer mistake stops
// start-up with the file, the entry and the fault.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "content/content_dir.h"
#include "content/promo_content.h"

using nlohmann::json;

namespace {

// Parsed anew at each call, so a case can spoil its copy without touching the next one. The
// pictures it names must exist in the built-in content folder, because parsing checks them.
json valid() {
  return json::parse(R"({
    "storePagePrefix": "https://store.example/apps/details?id=",
    "promotions": [{"id": 1, "gameLink": "https://store.example/apps/details?id=com.a.b", "clicked": false}],
    "buttonPictures": ["promo/icon-1.png"],
    "catalogue": [{"name": "A", "icon": "promo/icon-1.png", "banner": "promo/banner-1.png",
                   "bundleId": "com.a.b", "punchLine": "Go", "rating": "4.5"}]
  })");
}

}  // namespace

TEST(PromoContent, TheShippedFileReadsAndEveryPictureExists) {
  const content::PromoContent promo = content::loadPromoContent(content::builtInContentDir());
  EXPECT_FALSE(promo.promotions.empty());
  EXPECT_FALSE(promo.catalogue.empty());
  // A promotion's id picks its button picture counting from 1, so id 1 needs at least one picture
  // and id 3 at least three. The pictures' existence needs no check here: loading already rejects
  // a missing one.
  for (auto& p : promo.promotions) EXPECT_LE(static_cast<std::size_t>(p.Id), promo.buttonPictures.size());
}

TEST(PromoContent, MistakesNameTheEntryAndTheFault) {
  // spoil makes one change to a valid document; message is the part of the error text that must
  // then appear.
  struct Case {
    const char* fault;
    std::function<void(json&)> spoil;
    const char* message;
  };
  // Messages count entries from 1, so a change to catalogue[0] is reported as catalogue entry 1.
  const Case cases[] = {
      {"unknown field", [](json& j) { j["catalogue"][0]["stars"] = 5; }, "catalogue entry 1: unknown field 'stars'"},
      {"bad package id", [](json& j) { j["catalogue"][0]["bundleId"] = "com.a b&x=1"; }, "is not a store package id"},
      {"one-part package id", [](json& j) { j["catalogue"][0]["bundleId"] = "game"; }, "is not a store package id"},
      {"missing picture", [](json& j) { j["buttonPictures"][0] = "promo/none.png"; }, "does not exist"},
      {"picture outside the folder", [](json& j) { j["catalogue"][0]["icon"] = "../links.json"; },
       "must be a .png file below the content folder"},
      {"shell in a link", [](json& j) { j["promotions"][0]["gameLink"] = "file:///etc/passwd"; },
       "promotion 1: 'gameLink' must be an http or https link"},
      {"id zero", [](json& j) { j["promotions"][0]["id"] = 0; }, "'id' must be a whole number from 1"},
      {"missing prefix", [](json& j) { j.erase("storePagePrefix"); }, "missing field 'storePagePrefix'"},
  };
  const std::string dir = content::builtInContentDir();
  // The unspoiled document must pass first, or every case below could be failing for the same
  // unrelated reason.
  EXPECT_NO_THROW(content::parsePromoContent(valid().dump(), "promo.json", dir));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    json j = valid();
    c.spoil(j);
    try {
      content::parsePromoContent(j.dump(), "promo.json", dir);
      ADD_FAILURE() << "accepted";
    } catch (const content::PromoContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // With a start position of 0, rfind can match only at the beginning, so this tests that the
      // message opens with the file name.
      EXPECT_EQ(std::string(e.what()).rfind("promo.json", 0), 0u) << e.what();
    }
  }
}
