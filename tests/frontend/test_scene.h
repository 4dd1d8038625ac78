#pragma once
// A small scene for the window tests: a ground plane, a car made of
// primitives on the Vehicle layer, a ramp, a sky and a sun, and a canvas with
// a rounded panel, a label and a button.
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace frontend::test {

struct TestScene {
  kv::GameObject* car = nullptr;
  kv::Camera* camera = nullptr;
  kv::Canvas* canvas = nullptr;
  kv::Image* panel = nullptr;
  kv::Text* label = nullptr;
  kv::Button* button = nullptr;
  kv::GameObject* buttonObject = nullptr;
};

inline constexpr const char* kLabelText = "KORVATH 88";

// Builds the scene into the engine's current objects.
TestScene buildTestScene(kv::Engine& engine);

}  // namespace frontend::test
