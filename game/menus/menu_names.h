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
