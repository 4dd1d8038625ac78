/*
 * Builds UI objects from a Rect: at() and fill() work out the rectangle, and place() copies it
 * onto a RectTransform and puts the object on the UI layer. The widgets stack on each other, so a
 * button is a panel with a control and a label child, and a toggle or bar is a panel holding
 * further panels. The returned references point into objects created through the engine.
 */
#include "content/ui/ui_builder.h"

namespace content::ui {

Rect at(float ax, float ay, float x, float y, float w, float h) {
  Rect r;
  // Equal anchors make size absolute, and position runs from the anchor point to the centre. at(0,
  // 0.5f, 28, 0, 36, 36) spans 10 to 46 units from the parent's left edge.
  r.anchorMin = r.anchorMax = {ax, ay};
  r.pivot = {0.5f, 0.5f};
  r.position = {x, y};
  r.size = {w, h};
  return r;
}

Rect fill(float margin) {
  Rect r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  r.position = {0, 0};
  // With stretched anchors size is added to the parent's size, so a margin of 6 gives -12, which
  // is 6 off each side.
  r.size = {-2 * margin, -2 * margin};
  return r;
}

namespace {
kv::RectTransform& place(kv::GameObject& go, const Rect& r) {
  auto& rt = go.AddComponent<kv::RectTransform>();
  rt.anchorMin = r.anchorMin;
  rt.anchorMax = r.anchorMax;
  rt.pivot = r.pivot;
  rt.anchoredPosition = r.position;
  rt.sizeDelta = r.size;
  go.layer = kv::layers::UI;
  return rt;
}
}  // namespace

kv::GameObject& canvas(kv::Engine& e, const std::string& name, int sortingOrder, kv::GameObject* parent) {
  auto& go = e.createObject(name, parent);
  auto& c = go.AddComponent<kv::Canvas>();
  c.sortingOrder = sortingOrder;
  place(go, fill());
  return go;
}

kv::GameObject& group(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r) {
  auto& go = e.createObject(name, &parent);
  place(go, r);
  return go;
}

kv::Image& panel(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, kv::Color color,
                 float cornerRadius) {
  auto& go = group(e, parent, name, r);
  auto& img = go.AddComponent<kv::Image>();
  img.color = color;
  img.cornerRadius = cornerRadius;
  return img;
}

kv::Text& label(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& text,
                float fontSize, kv::Color color, kv::TextAnchor align) {
  auto& go = group(e, parent, name, r);
  auto& t = go.AddComponent<kv::Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.color = color;
  t.alignment = align;
  return t;
}

kv::Button& button(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& caption,
                   kv::Color color, kv::Component* target, const std::string& op, kv::OpArg arg, float fontSize) {
  auto& img = panel(e, parent, name, r, color, 14);
  auto& b = img.gameObject().AddComponent<kv::Button>();
  // An empty caption creates no Text child at all.
  if (!caption.empty()) label(e, img.gameObject(), "Text", fill(6), caption, fontSize);
  // Both a target and an operation name are needed; with either missing the button stays unbound.
  if (target && !op.empty()) b.addListener(*target, op, std::move(arg));
  return b;
}

kv::Toggle& toggle(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, const std::string& caption,
                   bool isOn, kv::Component* target, const std::string& op) {
  auto& img = panel(e, parent, name, r, palette::panelLight, 10);
  auto& t = img.gameObject().AddComponent<kv::Toggle>();
  // The starting state is set without notifying, since it is not a change made by the player.
  t.setIsOnWithoutNotify(isOn);
  // A box that is always there, filled while on: one widget in both states.
  auto& boxImg = panel(e, img.gameObject(), "Box", at(0, 0.5f, 28, 0, 36, 36), kv::Color{0.03f, 0.04f, 0.07f, 1}, 6);
  // The box and the mark ignore raycasts, so that a click on them reaches the toggle's own panel.
  boxImg.raycastTarget = false;
  auto& mark = panel(e, boxImg.gameObject(), "Checkmark", fill(5), palette::good, 4);
  mark.raycastTarget = false;
  t.graphic = &mark.gameObject();
  // The mark is shown or hidden by hand because the state was set before graphic pointed at it.
  mark.gameObject().SetActive(isOn);
  Rect text = fill(0);
  // Being 60 narrower than the parent and shifted 30 right, the label starts 60 units in and ends
  // at the right edge. The box ends at 46, which leaves a gap of 14.
  text.position = {30, 0};
  text.size = {-60, 0};
  label(e, img.gameObject(), "Label", text, caption, 26);
  if (target && !op.empty()) t.addListener(*target, op);
  return t;
}

kv::Image& bar(kv::Engine& e, kv::GameObject& parent, const std::string& name, Rect r, kv::Color fillColor,
               float fraction) {
  auto& bg = panel(e, parent, name, r, kv::Color{0, 0, 0, 0.45f}, 6);
  auto& fillImg = panel(e, bg.gameObject(), "Fill", fill(3), fillColor, 5);
  fillImg.type = kv::ImageType::Filled;
  fillImg.fillMethod = kv::FillMethod::Horizontal;
  fillImg.setFillAmount(fraction);
  // The fill is returned rather than the background, so the caller can change the fraction later.
  return fillImg;
}

}  // namespace content::ui
