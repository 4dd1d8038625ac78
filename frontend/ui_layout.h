#pragma once
// Layout of the UI model, without GL: where each rectangle of a canvas lands
// in the window, in which order the canvases and their elements draw, and
// which control a pointer is over.
//
// Rectangles are in window pixels with the origin at the bottom left, like
// touches. A canvas lays its children out in reference units (1280×720 by
// default) scaled by the window's shorter side relative to them, so the
// reference rectangle always fits: a wider window (21:9) adds room at the
// sides, a narrower one (4:3, 16:10) adds room above and below.
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/ui.h"

namespace frontend {

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  kv::Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  // Edges included on the low side, excluded on the high side.
  bool contains(kv::Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  bool operator==(const Rect&) const = default;
};

// The anchoring data of one rectangle.
struct RectSpec {
  kv::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  kv::Vec2 anchoredPosition{0, 0}, sizeDelta{100, 100};
};
RectSpec specOf(const kv::RectTransform& rt);

// The rectangle of an element inside its parent's: the anchors pick points
// of the parent, sizeDelta grows the span between them, and the pivot sits at
// the anchors' pivot point moved by anchoredPosition. Units in, units out.
Rect resolveRect(const Rect& parent, const RectSpec& blueprint);

// Window pixels per reference unit: the smaller of the width and height
// ratios. Zero or negative reference sizes fall back to 1280×720.
float canvasScale(kv::Vec2 windowPixels, kv::Vec2 referenceResolution);

// One element of a laid-out canvas, in draw order (the hierarchy, depth first).
struct UiNode {
  kv::GameObject* object = nullptr;
  int parent = -1;
  Rect rect;               // pixels
  float scale = 1;         // the object's own and its parents' UI scale (text follows it)
  kv::Image* image = nullptr;
  kv::Text* text = nullptr;
  kv::Button* button = nullptr;
  kv::Toggle* toggle = nullptr;
  kv::Slider* slider = nullptr;
  int control = -1;        // index of the node whose Button/Toggle this node belongs to
  bool raycastTarget = false;
};

struct CanvasLayout {
  kv::Canvas* canvas = nullptr;
  float scale = 1;         // pixels per reference unit
  Rect screen;             // the whole window, pixels
  std::vector<UiNode> nodes;
};

// Lays out the active tree below a canvas object (the canvas itself is node
// 0 and spans the window). Inactive objects are left out with their subtrees;
// an object without a RectTransform fills its parent.
CanvasLayout layoutCanvas(kv::Canvas& canvas, kv::Vec2 windowPixels);

// Canvases in draw order: by sortingOrder, ties in the order given.
std::vector<CanvasLayout> layoutCanvases(const std::vector<kv::Canvas*>& canvases, kv::Vec2 windowPixels);

// What a pointer is over: the topmost raycast target (an image that takes
// raycasts, a button or a toggle) across all canvases, and the control it
// belongs to, if any. `blocked` says the UI took the point at all.
struct UiHit {
  bool blocked = false;
  kv::GameObject* object = nullptr;
  kv::Button* button = nullptr;
  kv::Toggle* toggle = nullptr;
  bool operator==(const UiHit&) const = default;
};
UiHit hitTest(const std::vector<CanvasLayout>& canvases, kv::Vec2 pointerPixels);

}  // namespace frontend
