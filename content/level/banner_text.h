#pragma once
// Words painted on the course's banners (the start arch carries the level's
// name): a texture made by code from a small block font, light letters on
// a dark ground, first row at the top.
#include <memory>
#include <string>

#include "engine/render/render.h"

namespace content::level {

// Letters, digits, space and - ' ! . : are drawn; lower case as upper case,
// anything else as a space.
std::shared_ptr<kv::Texture> bannerTextTexture(const std::string& text, kv::Color ink, kv::Color ground);

// The texture's width over its height, for a banner that keeps the letters' shape.
float bannerTextAspect(const std::string& text);

}  // namespace content::level
