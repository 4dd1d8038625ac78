#pragma once
// The menus' pictures, made by code: small RGBA icons drawn from shape
// tests with 4x4 supersampling, so they stay smooth at the menus' sizes.
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace content::menus {

enum class Icon {
  Star,      // five points
  Padlock,
  Coin,      // gold
  Cash,      // banknote
  Play,      // triangle
  Buttons,   // two arrows: the on-screen buttons
  Tilt,      // a tilted phone
  Wheel,     // a steering wheel
  Video,     // a screen with a play mark: rewarded ad
};

// The icon in one colour on a clear background, size x size pixels.
std::shared_ptr<kv::Texture> iconTexture(Icon icon, kv::Color color, int size = 64);

}  // namespace content::menus
