/*
 * Turns promo.json into checked content, and that content into the promotion objects of the boot
 * scene. Parsing reads each object through an Entry, whose errors name the file and the entry, and
 * stops at the first bad field, so no half-filled content is returned. Building does no checks of
 * its own and relies on content that came through the parser.
 */
#include "content/promo_content.h"

#include <nlohmann/json.hpp>

#include "content/designer_file.h"
#include "content/strict_entry.h"
#include "engine/services/files.h"
#include "engine/services/platform.h"
#include "game/promo/promo_controller.h"

using nlohmann::json;

namespace content {
namespace {

// The readers use a value right after its check, so they depend on fail() not returning. done() is
// called once all the fields of an entry have been taken.
class Entry : public StrictEntry<PromoContentError> {
 public:
  Entry(const json& j, std::string where, std::string dir) : StrictEntry(j, std::move(where)), dir_(std::move(dir)) {}

  std::string text(const char* key) {
    const json& v = take(key);
    if (!v.is_string() || v.get<std::string>().empty()) fail(quote(key) + " must be a non-empty text");
    return v.get<std::string>();
  }
  std::string link(const char* key) {
    std::string s = text(key);
    if ((s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0) || !kv::isOpenableLink(s))
      fail(quote(key) + " must be an http or https link the platform can open");
    return s;
  }
  // A store package id: dot-separated names of letters, digits and '_',
  // each starting with a letter (it is appended to the store page's link).
  std::string packageId(const char* key) {
    // atStart is true while a name still lacks its first character. "com.maker.game" passes with
    // three parts; "com..game" fails at the second dot, "com.2d" at the digit, "com." because it
    // ends at a start, and "game" because it has one part.
    std::string s = text(key);
    bool ok = s.size() <= 150, atStart = true;
    int parts = 1;
    for (char c : s) {
      const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      const bool digit = c >= '0' && c <= '9';
      if (c == '.') {
        ok = ok && !atStart;
        atStart = true;
        ++parts;
      } else {
        ok = ok && (atStart ? letter : letter || digit || c == '_');
        atStart = false;
      }
    }
    if (!ok || atStart || parts < 2) fail(quote(key) + " \"" + s + "\" is not a store package id (like com.maker.game)");
    return s;
  }
  std::string picture(const char* key) { return checkedPicture(text(key), quote(key)); }
  std::string checkedPicture(const std::string& path, const std::string& what) {
    // The path must not be empty, as front() needs a character; both callers check that first. The
    // size test has to come before compare, where size() - 4 would wrap round for a shorter path.
    // "a.png" is the shortest that passes.
    if (path.front() == '/' || path.find("..") != std::string::npos || path.size() < 5 ||
        path.compare(path.size() - 4, 4, ".png") != 0)
      fail(what + " \"" + path + "\" must be a .png file below the content folder");
    if (!kv::fileExists(dir_ + "/" + path)) fail(what + " \"" + path + "\" does not exist");
    return path;
  }
  std::int32_t id(const char* key) {
    const json& v = take(key);
    // The range is checked on 64 bits, before the value is narrowed. A number written as 2.0 is
    // refused, since the parser keeps it as a floating-point value.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 1 || v.get<std::int64_t>() > 100000)
      fail(quote(key) + " must be a whole number from 1 to 100000");
    return static_cast<std::int32_t>(v.get<std::int64_t>());
  }
  bool flag(const char* key) {
    const json& v = take(key);
    if (!v.is_boolean()) fail(quote(key) + " must be true or false");
    return v.get<bool>();
  }
  const json& array(const char* key) {
    const json& v = take(key);
    if (!v.is_array()) fail(quote(key) + " must be an array");
    return v;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

std::string entryName(const std::string& file, const char* kind, std::size_t i) {
  // Entries are counted from 1 in messages, so index 0 reads as "promotion 1".
  return file + ": " + kind + " " + std::to_string(i + 1);
}

}  // namespace

PromoContent parsePromoContent(std::string_view text, const std::string& file, const std::string& dir) {
  const json j = parseDesignerJson<PromoContentError>(text, file);
  Entry top(j, file, dir);
  PromoContent out;
  // Read first, because the check of each catalogue entry joins this prefix with the entry's
  // package id.
  out.storePagePrefix = top.link("storePagePrefix");

  const json& promotions = top.array("promotions");
  for (std::size_t i = 0; i < promotions.size(); ++i) {
    Entry e(promotions[i], entryName(file, "promotion", i), dir);
    PromoDataScript p;
    p.Id = e.id("id");
    p.gameLink = e.link("gameLink");
    p.isPromoClicked = e.flag("clicked");
    e.done();
    out.promotions.push_back(std::move(p));
  }

  const json& pictures = top.array("buttonPictures");
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    if (!pictures[i].is_string() || pictures[i].get<std::string>().empty())
      top.fail("'buttonPictures' entry " + std::to_string(i + 1) + " must be a non-empty text");
    out.buttonPictures.push_back(
        top.checkedPicture(pictures[i].get<std::string>(), "'buttonPictures' entry " + std::to_string(i + 1)));
  }

  const json& catalogue = top.array("catalogue");
  for (std::size_t i = 0; i < catalogue.size(); ++i) {
    Entry e(catalogue[i], entryName(file, "catalogue entry", i), dir);
    PromoCatalogueEntry c;
    c.name = e.text("name");
    c.icon = e.picture("icon");
    c.banner = e.picture("banner");
    c.bundleId = e.packageId("bundleId");
    c.punchLine = e.text("punchLine");
    c.rating = e.text("rating");
    e.done();
    // Prefix and package id have each passed on their own; this tests the joined link, which is
    // what gets opened.
    if (!kv::isOpenableLink(out.storePagePrefix + c.bundleId))
      e.fail("the store page of \"" + c.bundleId + "\" is not a link the platform can open");
    out.catalogue.push_back(std::move(c));
  }
  top.done();
  return out;
}

PromoContent loadPromoContent(const std::string& dir) {
  const std::string file = dir + "/promo.json";
  return parsePromoContent(readDesignerFile<PromoContentError>(file), file, dir);
}

// Nothing is read from disk here. The path stays relative to the content folder, although the
// existence check put the folder in front.
std::shared_ptr<kv::Texture> promoPicture(const std::string& path) {
  auto t = std::make_shared<kv::Texture>();
  t->name = path;
  t->path = path;
  return t;
}

void buildPromoStore(kv::Engine& engine, const PromoContent& promo) {
  // Inside the scope the components do not wake yet, so the store finds its default list already
  // linked when it does.
  kv::Engine::ConstructionScope scope(engine);
  auto& root = engine.createObject("PromoDataController");
  auto& defaultsObject = engine.createObject("PromoData", &root);
  defaultsObject.AddComponent<PromoData>().PromoListList = promo.promotions;
  auto& store = root.AddComponent<PromoDataController>();
  store.defaultPlayerDataObject = &defaultsObject;

  // The catalogue gets a root object of its own, apart from the store.
  auto& catalogue = engine.createObject("PromoController").AddComponent<PromoController>();
  for (const PromoCatalogueEntry& c : promo.catalogue)
    catalogue.adsList.push_back(
        {c.name, promoPicture(c.icon), promoPicture(c.banner), c.bundleId, c.punchLine, c.rating});
}

}  // namespace content
