// The level HUD laid out at every window shape from 4:3 to 21:9, with every
// element it can show up at once: no element covers another, nothing leaves
// the window, the middle of the view stays clear, and during the countdown
// nothing covers the start arch's banner as the driving camera sees it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

#include "content/drivers/play_driver.h"
#include "content/game_scenes.h"
#include "content/level/hud_guides.h"
#include "frontend/font.h"
#include "frontend/scene_snapshot.h"
#include "frontend/ui_layout.h"
#include "game/play/hud_menu_manager.h"
#include "game/state/mconstants.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

struct WindowSize {
  const char* name;
  kv::Vec2 pixels;
};
constexpr WindowSize kSizes[] = {{"4:3", {1024, 768}},   {"800x600", {800, 600}},  {"3:2", {1440, 960}},
                                 {"16:10", {1280, 800}}, {"16:9", {1280, 720}},    {"1920x1080", {1920, 1080}},
                                 {"2:1", {1600, 800}},   {"21:9", {2560, 1080}},   {"3440x1440", {3440, 1440}}};

bool blank(const std::string& s) { return s.find_first_not_of(" \t\n") == std::string::npos; }

float overlap(const Rect& a, const Rect& b) {
  const float w = std::min(a.xMax(), b.xMax()) - std::max(a.x, b.x);
  const float h = std::min(a.yMax(), b.yMax()) - std::max(a.y, b.y);
  return w > 1 && h > 1 ? w * h : 0;
}

std::string str(const Rect& r) {
  std::ostringstream s;
  s << r.x << "," << r.y << " " << r.w << "x" << r.h;
  return s.str();
}

// Where a world point lands in the window (pixels, origin bottom left), as
// the renderer projects it; nothing when it is behind the camera.
std::optional<kv::Vec2> project(const kv::Camera& cam, kv::Vec3 p, kv::Vec2 window) {
  const kv::Transform& t = cam.transform();
  const kv::Vec3 local = t.rotation().inverse() * (p - t.position());
  if (local.z <= cam.nearClipPlane) return std::nullopt;
  const float f = 1.0f / std::tan(cam.fieldOfView * kv::kDeg2Rad / 2);
  const float aspect = window.x / window.y;
  const float nx = local.x / local.z * f / aspect, ny = local.y / local.z * f;
  return kv::Vec2{(nx + 1) / 2 * window.x, (ny + 1) / 2 * window.y};
}

// The start arch's banner as the drawing camera sees it, in window pixels.
std::optional<Rect> bannerOnScreen(kv::Engine& e, const SceneSnapshot& snap, kv::Vec2 window) {
  const kv::Camera* cam = snap.mainCamera();
  if (!cam) return std::nullopt;
  for (kv::MeshRenderer* r : e.findObjectsOfType<kv::MeshRenderer>(false)) {
    if (r->gameObject().name != "Banner" || !r->gameObject().activeInHierarchy()) continue;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int c = 0; c < 8; ++c) {
      const kv::Vec3 corner{(c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f};
      const auto s = project(*cam, r->transform().transformPoint(corner), window);
      if (!s) return std::nullopt;
      x0 = std::min(x0, s->x), y0 = std::min(y0, s->y), x1 = std::max(x1, s->x), y1 = std::max(y1, s->y);
    }
    return Rect{x0, y0, x1 - x0, y1 - y0};
  }
  return std::nullopt;
}

class HudLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kFontRegular)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    std::string error;
    ASSERT_EQ(atlas.addFace(kFontRegular, error), 0) << error;
    atlas.addFace(kFontBold, error);
    content::registerGameScenes(world.engine());
    pilot = std::make_unique<content::PlayDriver>(content::PlayRequest{});
    pilot->begin(world.engine());
  }

  void run(double seconds) {
    const long n = static_cast<long>(seconds * 60 + 0.5);
    for (long i = 0; i < n; ++i) world.engine().frame(kv::test::TestWorld::kFrame);
  }

  struct Element {
    std::string name;
    Rect rect;
    Rect box;                    // its layout rectangle
    std::vector<int> ancestors;  // indices of the elements it lies in
  };

  // What the HUD draws: each panel, control and label (a label by its drawn
  // text), leaving out full-window covers.
  std::vector<Element> elements(const SceneSnapshot& snap, kv::Vec2 window) {
    std::vector<Element> out;
    for (const CanvasLayout& layout : layoutCanvases(snap.canvases, window)) {
      const std::string canvas = layout.canvas->gameObject().name;
      if (canvas != "HUD" && canvas != "DrivingControls") continue;
      std::vector<int> index(layout.nodes.size(), -1);
      for (std::size_t i = 1; i < layout.nodes.size(); ++i) {
        const UiNode& n = layout.nodes[i];
        Rect r;
        if (n.image && n.image->color.a > 0.05f) {
          if (n.rect.w >= window.x - 1 && n.rect.h >= window.y - 1) continue;
          r = n.rect;
        } else if (n.text && !blank(n.text->text) && n.text->color.a > 0.05f) {
          const int face = n.text->bold && atlas.faceCount() > 1 ? 1 : 0;
          r = layoutText(atlas, face, n.text->text, n.text->fontSize * layout.scale * n.scale, n.rect,
                         n.text->alignment)
                  .bounds;
        } else {
          continue;
        }
        Element el{canvas + "/" + n.object->name, r, n.rect, {}};
        for (int p = n.parent; p > 0; p = layout.nodes[static_cast<std::size_t>(p)].parent)
          if (index[static_cast<std::size_t>(p)] >= 0) el.ancestors.push_back(index[static_cast<std::size_t>(p)]);
        index[i] = static_cast<int>(out.size());
        out.push_back(std::move(el));
      }
    }
    return out;
  }

  // No two elements overlap unless one lies in the other, and each lies
  // inside the window and inside the element it belongs to.
  void checkApart(const std::vector<Element>& els, kv::Vec2 window) {
    const Rect screen{0, 0, window.x, window.y};
    auto within = [](const Rect& inner, const Rect& outer) {
      return inner.x >= outer.x - 1 && inner.y >= outer.y - 1 && inner.xMax() <= outer.xMax() + 1 &&
             inner.yMax() <= outer.yMax() + 1;
    };
    for (std::size_t i = 0; i < els.size(); ++i) {
      EXPECT_TRUE(within(els[i].rect, screen)) << els[i].name << " at " << str(els[i].rect) << " leaves the window";
      // A label laid out inside a panel keeps its text inside it too.
      if (!els[i].ancestors.empty() && within(els[i].box, els[static_cast<std::size_t>(els[i].ancestors.front())].rect)) {
        const Element& owner = els[static_cast<std::size_t>(els[i].ancestors.front())];
        EXPECT_TRUE(within(els[i].rect, owner.rect))
            << els[i].name << " at " << str(els[i].rect) << " spills out of " << owner.name << " at " << str(owner.rect);
      }
      for (std::size_t j = i + 1; j < els.size(); ++j) {
        auto related = [&](const Element& a, std::size_t other) {
          return std::find(a.ancestors.begin(), a.ancestors.end(), static_cast<int>(other)) != a.ancestors.end();
        };
        if (related(els[j], i) || related(els[i], j)) continue;
        EXPECT_EQ(overlap(els[i].rect, els[j].rect), 0)
            << els[i].name << " at " << str(els[i].rect) << " and " << els[j].name << " at " << str(els[j].rect);
      }
    }
  }

  kv::GameObject* hud(const std::string& path) {
    HudMenuManager* h = HudMenuManager::instance.getIfAlive();
    return h ? h->gameObject().find(path) : nullptr;
  }

  kv::test::TestWorld world;
  FontAtlas atlas;
  SceneCollector collector;
  std::unique_ptr<content::PlayDriver> pilot;
};

// The countdown: the car waits at the start with the arch ahead, whose banner
// carries the level's name. Nothing of the HUD may cover it.
TEST_F(HudLayout, NothingCoversTheStartBannerDuringTheCountdown) {
  auto* countdown = world.engine().findObjectsOfType<content::level::StartCountdown>(false).front();
  for (int i = 0; i < 60 * 20 && !countdown->counting(); ++i) run(1.0 / 60);
  ASSERT_TRUE(countdown->counting());
  double done = 0;
  for (double at : {0.2, 1.4, 2.6}) {
    run(at - done);
    done = at;
    SceneSnapshot snap;
    collector.collect(world.engine(), snap);
    for (const WindowSize& size : kSizes) {
      SCOPED_TRACE(std::string(size.name) + " at " + std::to_string(at) + " s of the countdown");
      const std::optional<Rect> banner = bannerOnScreen(world.engine(), snap, size.pixels);
      ASSERT_TRUE(banner) << "the start banner is in view";
      ASSERT_GT(banner->w, size.pixels.x * 0.2f) << "and near enough to read";
      for (const Element& el : elements(snap, size.pixels))
        EXPECT_EQ(overlap(el.rect, *banner), 0) << el.name << " at " << str(el.rect) << " covers the banner at "
                                                << str(*banner);
    }
  }
}

// Driving with everything the HUD can show at once: the status card with a
// split, the map and the world ghost's driver under it, the position, both toasts, the restart hold's fill, the
// reset prompt's caption, the on-screen driving controls.
TEST_F(HudLayout, EveryElementKeepsApartAndTheMiddleStaysClear) {
  ASSERT_TRUE(hud("DriveHint"));
  auto* countdown = world.engine().findObjectsOfType<content::level::StartCountdown>(false).front();
  for (int i = 0; i < 60 * 25 && !(MConstants::isGameStarted && !countdown->counting()); ++i) run(1.0 / 60);
  ASSERT_TRUE(MConstants::isGameStarted);
  run(1);
  auto show = [&](const char* path, const char* text = nullptr) {
    kv::GameObject* go = hud(path);
    ASSERT_TRUE(go) << path;
    go->SetActive(true);
    if (text) go->GetComponent<kv::Text>()->text = text;
  };
  show("DriveHint");
  show("MissedCheckpoint");
  show("ResetPrompt/RestartHold");
  show("Status/GhostSplit", "+12.8 s");
  show("GhostOwner", "Ghost: WWWWWWWWWWWWWWWW\u2026");  // the longest name the board shows
  show("PositionIndicator", "POS 4/4");
  show("ResetPrompt/ReviveText", "Press R to reset");
  hud("DriveHint")->transform().setLocalScale({1, 1, 1});  // past its pop-in
  run(0);
  SceneSnapshot snap;
  collector.collect(world.engine(), snap);
  for (const WindowSize& size : kSizes) {
    SCOPED_TRACE(size.name);
    const std::vector<Element> els = elements(snap, size.pixels);
    for (const char* name : {"HUD/Status", "HUD/CourseMap", "HUD/DriveHint", "HUD/MissedCheckpoint", "HUD/Fill", "HUD/GhostSplit", "HUD/GhostOwner",
                             "HUD/DistanceLabel", "HUD/CheckpointsLabel", "DrivingControls/Gas"})
      EXPECT_TRUE(std::any_of(els.begin(), els.end(), [&](const Element& e) { return e.name == name; }))
          << name << " is drawn";
    checkApart(els, size.pixels);
    // The middle of the view, where the road ahead and the guide arrow are.
    const Rect middle{size.pixels.x * 0.3f, size.pixels.y * 0.3f, size.pixels.x * 0.4f, size.pixels.y * 0.45f};
    for (const Element& el : els)
      EXPECT_EQ(overlap(el.rect, middle), 0) << el.name << " at " << str(el.rect) << " is in the middle of the view";
  }
}

}  // namespace
}  // namespace frontend
