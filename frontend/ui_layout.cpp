/*
 * Turns canvas hierarchies into flat lists of pixel rectangles and finds the element under a
 * point. Canvases are sorted, each gets a scale, and a walker goes down its tree resolving each
 * rectangle from its parent's in reference units; zoom and pixel scale are applied only when a
 * node is stored. The hit test reads the same lists backwards, so what draws last is found first.
 * Nodes hold plain pointers into the scene, so a layout must not be used after its objects are
 * gone.
 */
#include "frontend/ui_layout.h"

#include <algorithm>

namespace frontend {

RectSpec specOf(const kv::RectTransform& rt) {
  return {rt.anchorMin, rt.anchorMax, rt.pivot, rt.anchoredPosition, rt.sizeDelta};
}

Rect resolveRect(const Rect& parent, const RectSpec& s) {
  const float ax0 = parent.x + s.anchorMin.x * parent.w, ay0 = parent.y + s.anchorMin.y * parent.h;
  const float ax1 = parent.x + s.anchorMax.x * parent.w, ay1 = parent.y + s.anchorMax.y * parent.h;
  // With both anchors at one point the span is zero and sizeDelta is the size itself. With anchors
  // 0 and 1 in a parent 200 wide, sizeDelta -20 gives a width of 180, and a centred pivot puts x
  // at 100 - 90 = 10.
  const float w = (ax1 - ax0) + s.sizeDelta.x;
  const float h = (ay1 - ay0) + s.sizeDelta.y;
  const float px = ax0 + (ax1 - ax0) * s.pivot.x + s.anchoredPosition.x;
  const float py = ay0 + (ay1 - ay0) * s.pivot.y + s.anchoredPosition.y;
  return {px - w * s.pivot.x, py - h * s.pivot.y, w, h};
}

float canvasScale(kv::Vec2 window, kv::Vec2 reference) {
  const float refW = reference.x > 0 ? reference.x : 1280.0f;
  const float refH = reference.y > 0 ? reference.y : 720.0f;
  // An empty window gives 1 rather than 0, because layoutCanvas divides by the scale.
  if (window.x <= 0 || window.y <= 0) return 1.0f;
  // The reference rectangle always fits: narrower windows than it scale by
  // their width, wider ones by their height.
  return std::min(window.x / refW, window.y / refH);
}

namespace {

template <class T>
T* live(const kv::GameObject& go) {
  T* c = go.GetComponent<T>();
  return c && c->isActiveAndEnabled() ? c : nullptr;
}

// A UI object's scale (x, y) shrinks or grows it and everything under it
// about its pivot: units map to the screen by p ↦ origin + p × factor.
struct Zoom {
  kv::Vec2 origin{0, 0}, factor{1, 1};
  kv::Vec2 apply(kv::Vec2 p) const { return {origin.x + p.x * factor.x, origin.y + p.y * factor.y}; }
};

struct Walker {
  CanvasLayout& out;
  float scale;

  // `units` is the parent's rectangle in reference units.
  void visit(kv::GameObject& go, int parent, const Rect& parentUnits, int control, Zoom zoom = Zoom{}) {
    Rect units = parentUnits;
    kv::Vec2 pivot{0.5f, 0.5f};
    // The canvas object itself, which has no parent index, keeps the whole window whatever its own
    // RectTransform says.
    if (parent >= 0)
      if (auto* rt = go.GetComponent<kv::RectTransform>()) {
        units = resolveRect(parentUnits, specOf(*rt));
        pivot = rt->pivot;
      }
    const kv::Vec3 s = go.transform().localScale();
    if (parent >= 0 && (s.x != 1 || s.y != 1)) {
      const kv::Vec2 p{units.x + units.w * pivot.x, units.y + units.h * pivot.y};
      // Keeps the pivot where it was. With no zoom yet, pivot 100 and scale 0.5, the origin
      // becomes 50 and the factor 0.5, so 100 still maps to 50 + 50 = 100. The origin needs the
      // old factor, so it is updated first.
      zoom.origin = {zoom.origin.x + p.x * zoom.factor.x * (1 - s.x), zoom.origin.y + p.y * zoom.factor.y * (1 - s.y)};
      zoom.factor = {zoom.factor.x * s.x, zoom.factor.y * s.y};
    }
    UiNode node;
    node.object = &go;
    node.parent = parent;
    const kv::Vec2 lo = zoom.apply({units.x, units.y});
    node.rect = {lo.x * scale, lo.y * scale, units.w * zoom.factor.x * scale, units.h * zoom.factor.y * scale};
    node.scale = std::max(0.0f, std::min(zoom.factor.x, zoom.factor.y));
    node.image = live<kv::Image>(go);
    node.text = live<kv::Text>(go);
    node.button = live<kv::Button>(go);
    node.toggle = live<kv::Toggle>(go);
    node.slider = live<kv::Slider>(go);
    const int index = static_cast<int>(out.nodes.size());
    // The nearest button or toggle wins: one nested in another takes over for its own subtree.
    if (node.button || node.toggle) control = index;
    node.control = control;
    node.raycastTarget = parent >= 0 && ((node.image && node.image->raycastTarget) || node.button || node.toggle);
    // A parent is stored before its children, so its index is always the lower one;
    // UiRenderer::drawCanvas depends on this.
    out.nodes.push_back(node);
    for (kv::GameObject* child : go.children())
      if (child->activeSelf() && !child->destroyQueued()) visit(*child, index, units, control, zoom);
  }
};

}  // namespace

CanvasLayout layoutCanvas(kv::Canvas& canvas, kv::Vec2 window) {
  CanvasLayout out;
  out.canvas = &canvas;
  out.scale = canvasScale(window, canvas.referenceResolution);
  out.screen = {0, 0, window.x, window.y};
  Walker walker{out, out.scale};
  // A 2560×1080 window with the 1280×720 reference has scale 1.5, so the root is about 1707×720
  // units.
  walker.visit(canvas.gameObject(), -1, {0, 0, window.x / out.scale, window.y / out.scale}, -1);
  return out;
}

std::vector<CanvasLayout> layoutCanvases(const std::vector<kv::Canvas*>& canvases, kv::Vec2 window) {
  // The sort works on a copy, leaving the caller's list in its order.
  std::vector<kv::Canvas*> order = canvases;
  std::stable_sort(order.begin(), order.end(),
                   [](const kv::Canvas* a, const kv::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  std::vector<CanvasLayout> out;
  out.reserve(order.size());
  for (kv::Canvas* c : order) out.push_back(layoutCanvas(*c, window));
  return out;
}

UiHit hitTest(const std::vector<CanvasLayout>& canvases, kv::Vec2 p) {
  for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
    const auto& nodes = c->nodes;
    for (auto n = nodes.rbegin(); n != nodes.rend(); ++n) {
      if (!n->raycastTarget || !n->rect.contains(p)) continue;
      UiHit hit;
      hit.blocked = true;
      hit.object = n->object;
      if (n->control >= 0) {
        // The control may be an ancestor of the node that was hit, as with a picture inside a
        // button.
        hit.button = nodes[n->control].button;
        hit.toggle = nodes[n->control].toggle;
      }
      return hit;
    }
  }
  return {};
}

}  // namespace frontend
