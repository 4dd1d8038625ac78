// Layout maths of the UI: anchors, pivots and stretching, the canvas scale at
// several window sizes, draw order, and what a pointer hits.
#include <gtest/gtest.h>

#include "frontend/ui_layout.h"
#include "frontend/ui_pointer.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

// Builds small object trees in a test world, lays them out and compares the rectangles with
// hand-worked ones, to within 0.001. A layout is a flat list of nodes with parents before their
// children, and y grows upwards from the bottom-left corner. The hit tests share a fixture whose
// layout() takes a snapshot, which goes to hitTest() or to a UiPointer. The popup can be hit only
// in a snapshot taken after it was switched on, so tests that change which objects exist or are
// active call layout() again.
void expectRect(const Rect& r, Rect want) {
  EXPECT_NEAR(r.x, want.x, 1e-3f);
  EXPECT_NEAR(r.y, want.y, 1e-3f);
  EXPECT_NEAR(r.w, want.w, 1e-3f);
  EXPECT_NEAR(r.h, want.h, 1e-3f);
}

TEST(ResolveRect, AnchorsPivotAndSizeWithinTheParent) {
  const Rect parent{100, 50, 400, 200};
  struct Case {
    const char* what;
    RectSpec blueprint;
    Rect want;
  };
  // The columns are anchorMin, anchorMax, pivot, anchoredPosition and sizeDelta. Size is the
  // anchor span plus sizeDelta, and the pivot point lands on the anchors plus the offset. Stretch
  // with margins: the width is 400 - 40 = 360, the pivot sits at x 300, so the left edge is 300 -
  // 180 = 120.
  const Case cases[] = {
      {"centred box", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}}, {250, 130, 100, 40}},
      {"moved from the centre", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {30, -20}, {100, 40}}, {280, 110, 100, 40}},
      {"bottom-left corner, pivot at its corner", {{0, 0}, {0, 0}, {0, 0}, {10, 5}, {60, 30}}, {110, 55, 60, 30}},
      {"top-right corner, pivot at its corner", {{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {60, 30}}, {430, 215, 60, 30}},
      {"full stretch", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {100, 50, 400, 200}},
      {"stretch with margins", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}}, {120, 60, 360, 180}},
      {"stretch across the top, fixed height", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 30}}, {100, 220, 400, 30}},
      {"left column, pivot off centre", {{0, 0}, {0, 1}, {0, 0.5f}, {20, 0}, {80, 0}}, {120, 50, 80, 200}},
  };
  for (const Case& c : cases) {
    // The checks sit in a shared helper, so a failure would point at the same lines for any case;
    // the trace adds which one it was.
    SCOPED_TRACE(c.what);
    expectRect(resolveRect(parent, c.blueprint), c.want);
  }
}

// A HUD button anchored to the bottom-right corner keeps its place, and its
// size follows the window's shorter side against 1280x720, at every window
// shape: wide windows scale by the height, narrow ones by the width.
TEST(CanvasLayout, ScalesByTheShorterSideAtSeveralWindowSizes) {
  kv::test::TestWorld world;
  auto& canvasObj = world->createObject("Canvas");
  auto& canvas = canvasObj.AddComponent<kv::Canvas>();
  auto& buttonObj = world->createObject("Button", &canvasObj);
  auto& rt = buttonObj.AddComponent<kv::RectTransform>();
  // With anchors and pivot in the same corner, the offset moves the button's own bottom-right
  // corner: 40 units left of the window's right edge and 30 above its bottom.
  rt.anchorMin = rt.anchorMax = rt.pivot = {1, 0};
  rt.anchoredPosition = {-40, 30};
  rt.sizeDelta = {200, 100};
  auto& bg = world->createObject("Background", &canvasObj).AddComponent<kv::RectTransform>();
  bg.anchorMin = {0, 0};
  bg.anchorMax = {1, 1};
  bg.sizeDelta = {0, 0};

  struct Case {
    kv::Vec2 window;
    float scale;
  };
  // The expected scale is the smaller of width / 1280 and height / 720. For 2560x1080 that is
  // min(2, 1.5) = 1.5, and for 1024x768 it is min(0.8, 1.07) = 0.8.
  for (const Case c : {Case{{1280, 720}, 1}, Case{{1920, 1080}, 1.5f}, Case{{2560, 1080}, 1.5f}, Case{{1024, 768}, 0.8f},
                       Case{{800, 600}, 0.625f}, Case{{1280, 800}, 1}, Case{{854, 480}, 480 / 720.0f}}) {
    SCOPED_TRACE(std::to_string(c.window.x) + "x" + std::to_string(c.window.y));
    const CanvasLayout layout = layoutCanvas(canvas, c.window);
    // The nodes come in creation order: canvas, button, background. An ASSERT is needed because
    // the lines below index the list.
    ASSERT_EQ(layout.nodes.size(), 3u);
    EXPECT_NEAR(layout.scale, c.scale, 1e-5f);
    expectRect(layout.nodes[0].rect, {0, 0, c.window.x, c.window.y});
    const float s = c.scale;
    // Node rectangles are in window pixels, already scaled. The left edge is 40 + 200 = 240 units
    // in from the right: at 1920x1080 that is 1920 - 360 = 1560.
    expectRect(layout.nodes[1].rect, {c.window.x - 240 * s, 30 * s, 200 * s, 100 * s});
    expectRect(layout.nodes[2].rect, {0, 0, c.window.x, c.window.y});
  }
}

TEST(CanvasLayout, NestsRectanglesSkipsInactiveObjectsAndFillsWithoutRectTransform) {
  kv::test::TestWorld world;
  auto& canvasObj = world->createObject("Canvas");
  auto& canvas = canvasObj.AddComponent<kv::Canvas>();
  // The reference matches the window passed to layoutCanvas, so the scale is 1 and the numbers
  // below can be read as pixels.
  canvas.referenceResolution = {1280, 720};
  auto& panel = world->createObject("Panel", &canvasObj);
  auto& prt = panel.AddComponent<kv::RectTransform>();
  prt.sizeDelta = {400, 200};  // centred: x 440..840, y 260..460
  auto& group = world->createObject("Group", &panel);  // no RectTransform: fills the panel
  auto& leaf = world->createObject("Leaf", &group);
  auto& lrt = leaf.AddComponent<kv::RectTransform>();
  lrt.anchorMin = lrt.anchorMax = lrt.pivot = {0, 1};
  lrt.sizeDelta = {50, 20};
  auto& hidden = world->createObject("Hidden", &panel);
  world->createObject("UnderHidden", &hidden);
  // Switching off the parent also drops its child, which was not switched off itself: six objects
  // are created, four nodes remain.
  hidden.SetActive(false);

  const CanvasLayout layout = layoutCanvas(canvas, {1280, 720});
  ASSERT_EQ(layout.nodes.size(), 4u);
  EXPECT_EQ(layout.nodes[1].object, &panel);
  expectRect(layout.nodes[1].rect, {440, 260, 400, 200});
  expectRect(layout.nodes[2].rect, {440, 260, 400, 200});
  // The leaf's top-left corner sits on the panel's top-left corner (440, 460), so its bottom edge
  // is at 460 - 20 = 440.
  expectRect(layout.nodes[3].rect, {440, 440, 50, 20});
  // The parent is an index into the same node list, here the group without a RectTransform, so
  // that object still takes a place in the hierarchy.
  EXPECT_EQ(layout.nodes[3].parent, 2);
}

TEST(CanvasLayout, AScaledObjectShrinksWithItsChildrenAboutItsPivot) {
  kv::test::TestWorld world;
  auto& canvasObj = world->createObject("Canvas");
  auto& canvas = canvasObj.AddComponent<kv::Canvas>();
  auto& panel = world->createObject("Popup", &canvasObj);
  panel.AddComponent<kv::RectTransform>().sizeDelta = {400, 200};  // centred: x 440..840, y 260..460
  auto& corner = world->createObject("Corner", &panel);
  auto& crt = corner.AddComponent<kv::RectTransform>();
  crt.anchorMin = crt.anchorMax = crt.pivot = {0, 1};
  crt.sizeDelta = {50, 20};  // unscaled: 440..490, 440..460

  panel.transform().setLocalScale({0.5f, 0.25f, 1});
  const CanvasLayout layout = layoutCanvas(canvas, {1280, 720});
  // The panel shrinks about its pivot at (640, 360): 400 * 0.5 = 200 wide from x 540, and 200 *
  // 0.25 = 50 high from y 335. Its top is now 385, so the corner child, 20 * 0.25 = 5 high, starts
  // at 380.
  expectRect(layout.nodes[1].rect, {540, 335, 200, 50});
  expectRect(layout.nodes[2].rect, {540, 380, 25, 5});
  // A node has one scale number although the axes differ; here it equals the smaller factor, 0.25,
  // not the horizontal 0.5.
  EXPECT_FLOAT_EQ(layout.nodes[2].scale, 0.25f);
  EXPECT_FLOAT_EQ(layout.nodes[0].scale, 1);
}

TEST(CanvasLayout, CanvasesDrawBySortingOrderThenInTheOrderGiven) {
  kv::test::TestWorld world;
  auto& a = world->createObject("A").AddComponent<kv::Canvas>();
  auto& b = world->createObject("B").AddComponent<kv::Canvas>();
  auto& c = world->createObject("C").AddComponent<kv::Canvas>();
  a.sortingOrder = 5;
  b.sortingOrder = -1;
  c.sortingOrder = 5;
  // The first and last canvas tie at 5, so they show that equal orders keep the order of the
  // argument list. Later entries are drawn above earlier ones.
  const auto layouts = layoutCanvases({&a, &b, &c}, {1280, 720});
  ASSERT_EQ(layouts.size(), 3u);
  EXPECT_EQ(layouts[0].canvas, &b);
  EXPECT_EQ(layouts[1].canvas, &a);
  EXPECT_EQ(layouts[2].canvas, &c);
}

class Counter : public kv::Component {
 public:
  // The exposed string is the name that addListener is given below, so the two must stay the same.
  Counter() { expose("Hit", &Counter::hit); }
  void hit() { ++hits; }
  int hits = 0;
};

// A control that wants the press itself, like a driving button.
class Held : public kv::Component {
 public:
  Held() {
    expose("OnPointerDown", &Held::down);
    expose("OnPointerUp", &Held::up);
  }
  void down() { ++downs; }
  void up() { ++ups; }
  int downs = 0, ups = 0;
};

// A canvas with a button (a label inside it), a decoration that lets clicks
// through, a second button, and a popup canvas above that can cover them.
class HitTest : public ::testing::Test {
 protected:
  // In a 1280x720 window the first button covers x 540..740, y 310..410. The glow is created after
  // it and so lies above it, covering x 490..790. The popup's cover spans x 580..700, y 300..420,
  // which leaves the button's left and right ends free.
  HitTest() {
    auto& canvasObj = world->createObject("Canvas");
    canvas = &canvasObj.AddComponent<kv::Canvas>();
    button = &control(canvasObj, "Play", {0, 0}, {200, 100});
    auto& label = world->createObject("Label", &button->gameObject());
    label.AddComponent<kv::RectTransform>().sizeDelta = {180, 80};
    label.AddComponent<kv::Text>().text = "PLAY";
    auto& glow = world->createObject("Glow", &canvasObj);
    glow.AddComponent<kv::RectTransform>().sizeDelta = {300, 300};
    glow.AddComponent<kv::Image>().raycastTarget = false;
    other = &control(canvasObj, "Other", {400, 0}, {100, 100});
    counter = &world->createObject("Target").AddComponent<Counter>();
    button->addListener(*counter, "Hit");

    auto& popupObj = world->createObject("Popup");
    popup = &popupObj.AddComponent<kv::Canvas>();
    popup->sortingOrder = 10;
    auto& cover = world->createObject("Cover", &popupObj);
    cover.AddComponent<kv::RectTransform>().sizeDelta = {120, 120};
    cover.AddComponent<kv::Image>();
    popupObj.SetActive(false);
  }
  // The anchors keep their defaults, which put the parent's centre at the origin of pos: an offset
  // of {400, 0} places a control around (1040, 360).
  kv::Button& control(kv::GameObject& parent, const char* name, kv::Vec2 pos, kv::Vec2 size) {
    auto& go = world->createObject(name, &parent);
    auto& rt = go.AddComponent<kv::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    go.AddComponent<kv::Image>();
    return go.AddComponent<kv::Button>();
  }
  // The caller chooses which canvases take part, so an inactive popup has to be left out here. The
  // result is a snapshot and does not follow later changes.
  std::vector<CanvasLayout> layout() {
    std::vector<kv::Canvas*> list{canvas};
    if (popup->gameObject().activeSelf()) list.push_back(popup);
    return layoutCanvases(list, {1280, 720});
  }
  // The world owns the objects; the pointers below merely refer to them and are good until their
  // object is destroyed.
  kv::test::TestWorld world;
  kv::Canvas* canvas = nullptr;
  kv::Canvas* popup = nullptr;
  kv::Button* button = nullptr;
  kv::Button* other = nullptr;
  Counter* counter = nullptr;
};

TEST_F(HitTest, TopmostTargetWinsAndLabelsBelongToTheirButton) {
  const auto l = layout();
  const kv::Vec2 centre{640, 360};
  EXPECT_EQ(hitTest(l, centre).button, button) << "label over the button, decoration lets it through";
  EXPECT_EQ(hitTest(l, {640 + 99, 360}).button, button) << "just inside the right edge";
  EXPECT_EQ(hitTest(l, {640 + 100, 360}).button, nullptr) << "the right edge is outside";
  EXPECT_EQ(hitTest(l, {1040, 360}).button, other);
  EXPECT_FALSE(hitTest(l, {20, 20}).blocked) << "empty canvas area";

  popup->gameObject().SetActive(true);
  const auto covered = layout();
  const UiHit onCover = hitTest(covered, centre);
  // A hit can be blocked without naming a button: the cover's image takes the point, though it has
  // no Button on it or above it in the hierarchy.
  EXPECT_TRUE(onCover.blocked);
  EXPECT_EQ(onCover.button, nullptr) << "the popup above takes the click";
  // x 550 is inside the button, which starts at 540, but left of the cover, which starts at 580.
  EXPECT_EQ(hitTest(covered, {640 - 90, 360}).button, button) << "outside the cover";
}

TEST_F(HitTest, PointerClicksOnlyWhenReleasedOverTheControlItWentDownOn) {
  UiPointer pointer;
  const auto l = layout();
  EXPECT_TRUE(pointer.down({640, 360}, l));
  EXPECT_EQ(pointer.stateOf(button), ControlState::Pressed);
  EXPECT_TRUE(pointer.up({650, 370}, l));
  EXPECT_EQ(counter->hits, 1);

  // The mismatch is tried in both directions, so a click can belong neither to the control pressed
  // nor to the one under the release.
  pointer.down({640, 360}, l);
  EXPECT_FALSE(pointer.up({1040, 360}, l)) << "released over another control";
  pointer.down({1040, 360}, l);
  EXPECT_FALSE(pointer.up({640, 360}, l));
  EXPECT_EQ(counter->hits, 1);

  pointer.move({640, 360}, l);
  EXPECT_EQ(pointer.stateOf(button), ControlState::Hovered);
  EXPECT_EQ(pointer.stateOf(other), ControlState::Normal);
  // The snapshot is not rebuilt after this change, so the pointer has to read the flag from the
  // button itself.
  button->interactable = false;
  EXPECT_EQ(pointer.stateOf(button), ControlState::Disabled);
  pointer.down({640, 360}, l);
  EXPECT_FALSE(pointer.up({640, 360}, l)) << "a disabled button does not fire";
  EXPECT_EQ(counter->hits, 1);
}

TEST_F(HitTest, PointerDownAndUpReachTheNearestHandlerWhereverThePointerComesUp) {
  auto& pad = world->createObject("Gas", &canvas->gameObject());
  auto& rt = pad.AddComponent<kv::RectTransform>();
  rt.anchoredPosition = {-400, 0};
  rt.sizeDelta = {150, 150};
  pad.AddComponent<kv::Image>();
  auto& held = pad.AddComponent<Held>();
  auto& icon = world->createObject("Icon", &pad);  // the raycast lands on the child
  icon.AddComponent<kv::RectTransform>().sizeDelta = {60, 60};
  icon.AddComponent<kv::Image>();

  UiPointer pointer;
  const auto l = layout();
  // The pad is centred at x 640 - 400 = 240 and the icon covers x 210..270, so the press lands on
  // the icon, which has no handler.
  pointer.down({240, 360}, l);
  EXPECT_EQ(held.downs, 1) << "through the parent of the icon under the pointer";
  EXPECT_EQ(held.ups, 0);
  EXPECT_FALSE(pointer.up({900, 100}, l));
  EXPECT_EQ(held.ups, 1) << "the up goes where the down went";

  pointer.down({240, 360}, l);
  // A cancel ends the press with an up for the handler and forgets it, so the later release has
  // nothing left to notify.
  pointer.cancel();
  EXPECT_EQ(held.ups, 2);
  EXPECT_FALSE(pointer.up({240, 360}, l));
  EXPECT_EQ(held.ups, 2) << "nothing more after a cancel";

  pointer.down({640, 360}, l);  // a plain button: no pointer handlers, no log noise
  pointer.up({640, 360}, l);
  EXPECT_EQ(held.downs, 2);
  EXPECT_EQ(counter->hits, 1);
  EXPECT_FALSE(world.logs().contains("No operation"));
}

TEST_F(HitTest, ControlDestroyedBetweenDownAndUpIsForgotten) {
  UiPointer pointer;
  pointer.down({640, 360}, layout());
  world->destroy(button->gameObject());
  world.frames(1);
  // A new snapshot is needed because nodes hold plain object pointers. The pointer's own memory of
  // the pressed button must be gone too, or the release would reach a destroyed object.
  EXPECT_FALSE(pointer.up({640, 360}, layout()));
  EXPECT_EQ(counter->hits, 0);
}

}  // namespace
}  // namespace frontend
