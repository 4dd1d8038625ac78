#pragma once
// The graphics quality a player picks in the settings popup (or on the
// command line): how much the window spends on a frame's 3D pass. Kept in
// the preference store; Auto lets the window choose from its renderer.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

enum class GraphicsQuality { Auto = -1, Low = 0, Medium = 1, High = 2 };

constexpr const char* kGraphicsQualityPref = "GraphicsQuality";

// A stored value; anything unknown is Auto.
inline GraphicsQuality graphicsQualityFrom(int value) {
  return value >= 0 && value <= 2 ? static_cast<GraphicsQuality>(value) : GraphicsQuality::Auto;
}

inline const char* graphicsQualityName(GraphicsQuality q) {
  switch (q) {
    case GraphicsQuality::Low: return "low";
    case GraphicsQuality::Medium: return "medium";
    case GraphicsQuality::High: return "high";
    case GraphicsQuality::Auto: break;
  }
  return "auto";
}

inline std::optional<GraphicsQuality> parseGraphicsQuality(std::string_view s) {
  for (GraphicsQuality q : {GraphicsQuality::Auto, GraphicsQuality::Low, GraphicsQuality::Medium, GraphicsQuality::High})
    if (s == graphicsQualityName(q)) return q;
  return std::nullopt;
}

}  // namespace kv
