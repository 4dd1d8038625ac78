#pragma once
// The menu scene's settings, edited by hand under content/data:
//   links.json  storePage (the game's store page, also MConstants::RATE_US),
//               developerPage and socialPage (the maker's pages), shareSubject
//               and shareText (the share text; the store page is appended
//               to it without a space)
//   promo.json  the promoted games and the cross-promotion panel's catalogue
//               (content/promo_content.h)
//   menus.json  showroom ("drive-out": one vehicle at a time driving in and
//               out; "orbit": all vehicles standing, an orbiting camera),
//               and environments (three display names)
// The showroom's five vehicles look as the level scene's vehicle templates
// do (levels/vehicles.json: names, paint, sizes).
// Every field must be present with the right type; unknown fields are errors.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "content/level/course_data.h"
#include "content/promo_content.h"

namespace content {

class MenuSettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MenuLinks {
  std::string storePage;
  std::string developerPage;
  std::string socialPage;
  std::string shareSubject;
  std::string shareText;
};

enum class ShowroomKind { DriveOut, Orbit };

struct MenuSettings {
  MenuLinks links;
  ShowroomKind showroom = ShowroomKind::DriveOut;
  std::vector<std::string> environmentNames;  // 3
  std::vector<level::VehicleLook> vehicles;   // 5, in showroom order
  PromoContent promo;                         // promo.json
};

constexpr std::size_t kShowroomVehicles = 5;

// Reads links.json, menus.json and levels/vehicles.json from a content folder
// (without one: the build's own, see content_dir.h).
MenuSettings loadMenuSettings(const std::string& dir);
MenuSettings loadMenuSettings();

MenuLinks parseLinks(std::string_view text, const std::string& file);
void parseMenus(std::string_view text, const std::string& file, MenuSettings& out);

}  // namespace content
