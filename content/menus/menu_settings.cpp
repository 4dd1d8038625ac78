/*
 * Reads the designer's menu files into one MenuSettings: the links, the showroom kind and
 * environment names, the vehicle looks and the promotion content. loadMenuSettings reads each menu
 * file as text and hands it to a parser, which takes its keys one by one through Fields and
 * finishes with done(). Errors from the vehicle and promotion loaders are rethrown as
 * MenuSettingsError, so a caller can handle them as one type.
 */
#include "content/menus/menu_settings.h"


#include <nlohmann/json.hpp>

#include "content/content_dir.h"
#include "content/designer_file.h"
#include "content/strict_entry.h"
#include "engine/services/platform.h"

using nlohmann::json;

namespace content {

namespace {

// The getters use a value right after its check, so they count on fail() not returning.
class Fields : public content::StrictEntry<MenuSettingsError> {
 public:
  Fields(const json& j, std::string file) : StrictEntry(j, std::move(file), "the file must hold one object") {}

  std::string text(const char* key) {
    const json& v = take(key);
    if (!v.is_string() || v.get<std::string>().empty()) fail(std::string("'") + key + "' must be a non-empty text");
    return v.get<std::string>();
  }
  std::string link(const char* key) {
    std::string s = text(key);
    if (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0) fail(std::string("'") + key + "' must be an http or https link");
    if (!kv::isOpenableLink(s)) fail(std::string("'") + key + "' is not a link the platform can open");
    return s;
  }
  std::vector<std::string> texts(const char* key, std::size_t count) {
    // The count must match exactly. Entries are numbered from 1 in the error message.
    const json& v = take(key);
    if (!v.is_array() || v.size() != count)
      fail(std::string("'") + key + "' must be a list of " + std::to_string(count) + " texts");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_string() || v[i].get<std::string>().empty())
        fail(std::string("'") + key + "' entry " + std::to_string(i + 1) + " must be a non-empty text");
      out.push_back(v[i].get<std::string>());
    }
    return out;
  }
};

json parse(std::string_view text, const std::string& file) { return parseDesignerJson<MenuSettingsError>(text, file); }

std::string readFile(const std::string& path) { return readDesignerFile<MenuSettingsError>(path); }

}  // namespace

MenuLinks parseLinks(std::string_view text, const std::string& file) {
  json j = parse(text, file);
  Fields f(j, file);
  MenuLinks links;
  links.storePage = f.link("storePage");
  links.developerPage = f.link("developerPage");
  links.socialPage = f.link("socialPage");
  links.shareSubject = f.text("shareSubject");
  links.shareText = f.text("shareText");
  // Comes after the last key has been taken, here and in parseMenus.
  f.done();
  return links;
}

// Fills out as it goes: if the environments are refused, the showroom kind has already been set.
// loadMenuSettings passes a local that is dropped when this throws.
void parseMenus(std::string_view text, const std::string& file, MenuSettings& out) {
  json j = parse(text, file);
  Fields f(j, file);
  const std::string showroom = f.text("showroom");
  if (showroom == "drive-out")
    out.showroom = ShowroomKind::DriveOut;
  else if (showroom == "orbit")
    out.showroom = ShowroomKind::Orbit;
  else
    f.fail("'showroom' is \"" + showroom + "\", expected \"drive-out\" or \"orbit\"");
  out.environmentNames = f.texts("environments", 3);
  f.done();
}

MenuSettings loadMenuSettings(const std::string& dir) {
  MenuSettings s;
  const std::string links = dir + "/links.json", menus = dir + "/menus.json";
  s.links = parseLinks(readFile(links), links);
  parseMenus(readFile(menus), menus, s);
  const std::string vehicles = dir + "/levels/vehicles.json";
  try {
    s.vehicles = level::parseVehicleLooks(readFile(vehicles), vehicles);
  } catch (const level::CourseDataError& e) {
    throw MenuSettingsError(e.what());
  }
  // Checked here, where the file's path is at hand for the message; the garage room builds one car
  // per entry and lays out its orbit row for a fixed number.
  if (s.vehicles.size() != kShowroomVehicles)
    throw MenuSettingsError(vehicles + ": the showroom shows " + std::to_string(kShowroomVehicles) +
                            " vehicles, the file has " + std::to_string(s.vehicles.size()));
  try {
    s.promo = loadPromoContent(dir);
  } catch (const PromoContentError& e) {
    throw MenuSettingsError(e.what());
  }
  return s;
}

MenuSettings loadMenuSettings() { return loadMenuSettings(builtInContentDir()); }

}  // namespace content
