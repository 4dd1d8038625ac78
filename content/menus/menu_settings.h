#pragma once
// The menu scene's settings, edited by hand under content/data:
//   links.json  storePage (the game's store page, also MConstants::RATE_US),
//               developerPage and socialPage (the maker's pages), shareSubject
//               and shareText (the share text; the store page is appended
//               to it without a space)
//   menus.json  showroom ("drive-out": one vehicle at a time driving in and
//               out; "orbit": all vehicles standing, an orbiting camera),
//               environments (three display names) and vehicles (five)
// Every field must be present with the right type; unknown fields are errors.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
  std::vector<std::string> vehicleNames;      // 5
};

// Reads links.json and menus.json from dir (normally KORVATH_CONTENT_DIR).
MenuSettings loadMenuSettings(const std::string& dir);
MenuSettings loadMenuSettings();

MenuLinks parseLinks(std::string_view text, const std::string& file);
void parseMenus(std::string_view text, const std::string& file, MenuSettings& out);

}  // namespace content
