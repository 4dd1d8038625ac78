/*
 * Names the screens and popups that callers hand to the hub's showMenu and showSubMenu, and gives
 * each value a printable name. Because the numbers double as list positions, inserting or
 * reordering a value means rearranging the matching object list in the same way.
 */
#pragma once
// Screens and popups of the menu hub; each value is also the index of its
// object in the hub's lists.
#include <cstdint>

enum class MenuNames : std::int32_t {
  MAIN_MENU = 0,
  MODE_SELCT_MENU = 1,
  ENVIORNMENT_SELECTION = 2,
  VEHICLE_MENU = 3,
};

// A separate list from the screens, with its own numbering: value 0 is SETTING_MENU here but
// MAIN_MENU above, so the two must not be mixed when indexing.
enum class SubMenuNames : std::int32_t {
  SETTING_MENU = 0,
  CAR_UNLOCK_POPUP = 1,
  CAR_UPGRADE_POPUP = 2,
  OUT_OF_CASH = 3,
  ENV_UNLOCK_POPUP = 4,
  LOADING = 5,
  CONGRATS_POPUP = 6,
  FREE_GOLD_POPUP = 7,
  LEVEL_UP = 8,
  LEVEL_UNLOCK_POPUP = 9,
  NO_VIDEO_POPUP = 10,
  VIEWING_AD = 11,
  EXIT = 12,
};

// The identifier's name, as written above (for logs).
inline const char* toString(MenuNames m) {
  // There is no default case, so a number outside the enumeration, such as 4 cast to MenuNames,
  // reaches the "?" return.
  switch (m) {
    case MenuNames::MAIN_MENU: return "MAIN_MENU";
    case MenuNames::MODE_SELCT_MENU: return "MODE_SELCT_MENU";
    case MenuNames::ENVIORNMENT_SELECTION: return "ENVIORNMENT_SELECTION";
    case MenuNames::VEHICLE_MENU: return "VEHICLE_MENU";
  }
  return "?";
}

inline const char* toString(SubMenuNames m) {
  switch (m) {
    case SubMenuNames::SETTING_MENU: return "SETTING_MENU";
    case SubMenuNames::CAR_UNLOCK_POPUP: return "CAR_UNLOCK_POPUP";
    case SubMenuNames::CAR_UPGRADE_POPUP: return "CAR_UPGRADE_POPUP";
    case SubMenuNames::OUT_OF_CASH: return "OUT_OF_CASH";
    case SubMenuNames::ENV_UNLOCK_POPUP: return "ENV_UNLOCK_POPUP";
    case SubMenuNames::LOADING: return "LOADING";
    case SubMenuNames::CONGRATS_POPUP: return "CONGRATS_POPUP";
    case SubMenuNames::FREE_GOLD_POPUP: return "FREE_GOLD_POPUP";
    case SubMenuNames::LEVEL_UP: return "LEVEL_UP";
    case SubMenuNames::LEVEL_UNLOCK_POPUP: return "LEVEL_UNLOCK_POPUP";
    case SubMenuNames::NO_VIDEO_POPUP: return "NO_VIDEO_POPUP";
    case SubMenuNames::VIEWING_AD: return "VIEWING_AD";
    case SubMenuNames::EXIT: return "EXIT";
  }
  return "?";
}
