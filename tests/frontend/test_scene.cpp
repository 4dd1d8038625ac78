/*
 * Builds a fixed scene of coloured primitives, a light, a camera and a small canvas for tests to
 * look at. Three local helpers make materials, primitive objects and UI rectangles, and
 * buildTestScene puts them together and hands back pointers to the parts a test may want to change
 * or find. Those pointers refer to objects the engine created, so they are of use only while those
 * objects exist.
 */
#include "tests/frontend/test_scene.h"

#include <memory>

#include "engine/render/render.h"

namespace frontend::test {

namespace {

// Each call makes a new material, so recolouring one shape leaves the others alone.
std::shared_ptr<kv::Material> material(kv::Color c) {
  auto m = std::make_shared<kv::Material>();
  m->color = c;
  return m;
}

// Position and scale are local: without a parent they are world values, with one they follow its
// position and rotation.
kv::GameObject& shape(kv::Engine& e, const char* name, kv::PrimitiveType type, kv::Vec3 pos, kv::Vec3 scale, kv::Color c,
                      kv::GameObject* parent = nullptr) {
  kv::GameObject& go = e.createObject(name, parent);
  go.transform().setLocalPosition(pos);
  go.transform().setLocalScale(scale);
  go.AddComponent<kv::MeshFilter>().primitive = type;
  go.AddComponent<kv::MeshRenderer>().setMaterial(material(c));
  return go;
}

// Equal anchors pin the rectangle to one point of its parent, and size is then its full size.
// Anchors of 0,0 and 1,1 stretch it over the parent, and size is added to the parent's own.
kv::RectTransform& rect(kv::GameObject& go, kv::Vec2 anchorMin, kv::Vec2 anchorMax, kv::Vec2 pos, kv::Vec2 size) {
  auto& rt = go.AddComponent<kv::RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

}  // namespace

TestScene buildTestScene(kv::Engine& e) {
  TestScene s;
  auto sky = std::make_shared<kv::Material>();
  sky->color = {0.35f, 0.55f, 0.9f, 1};
  e.renderSettings().skybox = sky;
  e.renderSettings().ambientLight = {0.45f, 0.47f, 0.52f, 1};

  kv::GameObject& sun = e.createObject("Sun");
  sun.transform().setRotation(kv::Quat::euler(50, -30, 0));
  sun.AddComponent<kv::Light>().intensity = 1.0f;

  kv::GameObject& ground = shape(e, "Ground", kv::PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.36f, 0.62f, 0.3f, 1});
  ground.layer = kv::layers::Ground;
  // Each of these three has a height of half its y scale, such as 0.75 for the 1.5 crate, which
  // stands a centred shape on the ground at y 0.
  shape(e, "Ramp", kv::PrimitiveType::Wedge, {6, 1, 10}, {4, 2, 6}, {0.85f, 0.55f, 0.2f, 1}).layer = kv::layers::Props;
  shape(e, "Crate", kv::PrimitiveType::Cube, {-5, 0.75f, 6}, {1.5f, 1.5f, 1.5f}, {0.6f, 0.45f, 0.3f, 1});
  shape(e, "Ball", kv::PrimitiveType::Sphere, {-2, 1, 12}, {2, 2, 2}, {0.9f, 0.9f, 0.95f, 1});

  kv::GameObject& car = e.createObject("Car");
  car.tag = "PlayerMain";
  car.layer = kv::layers::Vehicle;
  car.transform().setPosition({0, 0, 4});
  car.transform().setRotation(kv::Quat::euler(0, 25, 0));
  // The car's own object has no mesh. The parts hang under it, so moving or turning that one
  // object takes them all along.
  shape(e, "Body", kv::PrimitiveType::Cube, {0, 0.7f, 0}, {1.8f, 0.6f, 4}, {0.85f, 0.1f, 0.12f, 1}, &car);
  shape(e, "Cabin", kv::PrimitiveType::Cube, {0, 1.25f, -0.3f}, {1.5f, 0.55f, 2}, {0.15f, 0.2f, 0.3f, 1}, &car);
  for (float x : {-0.95f, 0.95f})
    for (float z : {-1.3f, 1.3f}) {
      kv::GameObject& w = shape(e, "Wheel", kv::PrimitiveType::Cylinder, {x, 0.38f, z}, {0.76f, 0.15f, 0.76f},
                                {0.08f, 0.08f, 0.08f, 1}, &car);
      // A quarter turn about z lays the cylinder's axis across the car, making the 0.15 side the
      // tyre's width. The centre height of 0.38 is half the 0.76 diameter, so the wheel touches
      // the ground.
      w.transform().setLocalRotation(kv::Quat::euler(0, 0, 90));
    }
  // The layer is set on each child separately, and only after all parts exist; a part added below
  // this loop would miss it.
  for (auto* child : car.children()) child->layer = kv::layers::Vehicle;
  s.car = &car;

  kv::GameObject& cam = e.createObject("Main Camera");
  cam.transform().setPosition({-6, 4.5f, -6});
  // Must follow setPosition, as the direction is worked out from where the camera stands.
  cam.transform().lookAt({0, 0.8f, 5});
  s.camera = &cam.AddComponent<kv::Camera>();

  kv::GameObject& canvasObj = e.createObject("Canvas");
  canvasObj.layer = kv::layers::UI;
  s.canvas = &canvasObj.AddComponent<kv::Canvas>();

  kv::GameObject& panel = e.createObject("Panel", &canvasObj);
  // Pinned to the top left corner. UI y points up, so -90 goes down from the top edge.
  rect(panel, {0, 1}, {0, 1}, {250, -90}, {420, 140});
  s.panel = &panel.AddComponent<kv::Image>();
  s.panel->color = {0.08f, 0.1f, 0.16f, 0.85f};
  s.panel->cornerRadius = 18;

  kv::GameObject& label = e.createObject("Label", &panel);
  // Stretched over the panel less a margin: 420 - 40 by 140 - 20 leaves 380 by 120 for the text.
  rect(label, {0, 0}, {1, 1}, {0, 0}, {-40, -20});
  s.label = &label.AddComponent<kv::Text>();
  s.label->text = kLabelText;
  s.label->fontSize = 44;
  s.label->bold = true;
  s.label->color = {1, 0.85f, 0.2f, 1};

  kv::GameObject& button = e.createObject("PlayButton", &canvasObj);
  // Pinned to the bottom right corner, hence a negative x and a positive y to move inwards.
  rect(button, {1, 0}, {1, 0}, {-170, 80}, {260, 90});
  auto& img = button.AddComponent<kv::Image>();
  img.color = {0.15f, 0.65f, 0.95f, 1};
  img.cornerRadius = 24;
  s.button = &button.AddComponent<kv::Button>();
  s.buttonObject = &button;
  kv::GameObject& caption = e.createObject("Caption", &button);
  rect(caption, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto& t = caption.AddComponent<kv::Text>();
  t.text = "PLAY";
  t.fontSize = 36;
  t.bold = true;
  return s;
}

}  // namespace frontend::test
