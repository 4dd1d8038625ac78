// The renderer in a real window (under Xvfb): a scene and a canvas drawn,
// input through SDL events, dynamic meshes, cull distances and the automatic
// screenshots.
#include <SDL.h>

#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "engine/render/quality.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "frontend/window.h"
#include "tests/frontend/display.h"
#include "tests/frontend/test_scene.h"
#include "tests/support/test_world.h"

namespace frontend {
namespace {

// Drives a real window one frame at a time and checks what comes out: colours read back from the
// picture, the renderer's statistics, the input the game saw and the screenshot files written. A
// test opens its window, builds objects in the engine, pushes SDL events if it needs input, then
// calls frames(). That call leaves its last picture unpresented, so shot() can still read it;
// tests that need no pixels call present() themselves. Layout rectangles, mouse positions and
// pixel lookups share one coordinate system, with y counted from the bottom, so a node's rectangle
// can be passed straight to countIn().
struct Rgb {
  int r, g, b;
};

// The image stores its top row first, so the row is flipped: in a picture 720 high, yFromBottom
// 700 reads row 19. Nothing is clamped here; x and yFromBottom must lie inside the image.
Rgb at(const RgbaImage& img, int x, int yFromBottom) {
  const int y = img.height - 1 - yFromBottom;
  // The row is widened to size_t before multiplying, so the whole offset is computed in that type;
  // a pixel takes four bytes and the alpha is left out.
  const unsigned char* p = &img.pixels[(static_cast<std::size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// Packs red, green and blue into one number per pixel and counts the different ones. A flat
// picture gives 1, so a floor of 64 in the tests tells a drawn scene from an empty one.
std::size_t distinctColours(const RgbaImage& img) {
  std::set<unsigned> seen;
  // Stepping by whole pixels with this bound gives 0 for an empty image and ignores an incomplete
  // pixel at the end.
  for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
    seen.insert(img.pixels[i] << 16 | img.pixels[i + 1] << 8 | img.pixels[i + 2]);
  return seen.size();
}

// Counts the pixels of a rectangle that satisfy the predicate. The rectangle is clipped to the
// image, so one that lies wholly outside counts 0, and its edges are cut to whole pixels with the
// upper edge excluded: from 10.6 to 15.6 the columns 10 to 14 are visited.
template <class Pred>
int countIn(const RgbaImage& img, const Rect& r, Pred pred) {
  int n = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(img.height, static_cast<int>(r.yMax())); ++y)
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(img.width, static_cast<int>(r.xMax())); ++x)
      if (pred(at(img, x, y))) ++n;
  return n;
}

// The result points into the layouts passed in, so it lasts only as long as they stay unchanged.
// It is null when the object has no node, so a frame has to run before a new object is looked up.
const UiNode* nodeOf(const std::vector<CanvasLayout>& layouts, const kv::GameObject* go) {
  for (auto& c : layouts)
    for (auto& n : c.nodes)
      if (n.object == go) return &n;
  return nullptr;
}

// The receiver of a button's click. The exposed name "Hit" is the string the test hands to
// addListener, so the two must stay the same.
class Counter : public kv::Component {
 public:
  Counter() { expose("Hit", &Counter::hit); }
  void hit() { ++hits; }
  int hits = 0;
};

// Records what the game's input showed when the press reached it.
class PressProbe : public kv::Component {
 public:
  // No listener is registered for this one: the probe sits on the button's own object and is
  // reached through the exposed name alone.
  PressProbe() { expose("OnPointerDown", &PressProbe::down); }
  void down() {
    const auto& touches = engine().input().touches();
    // Looks at the input from inside the handler, because by the time the test can look, the whole
    // frame is over. Each press overwrites the flag, while downs keeps the count.
    sawBegan = touches.size() == 1 && touches[0].phase == kv::TouchPhase::Began;
    ++downs;
  }
  int downs = 0;
  bool sawBegan = false;
};

class WindowTest : public ::testing::Test {
 protected:
  // The options are taken by value and these three settings replace whatever the caller chose; the
  // size, fitScreen, assetDirs and screenshotDir a test sets pass through untouched.
  void open(WindowOptions o = {}) {
    o.sound = false;
    o.vsync = false;
    o.maxFrameRate = 0;
    window = std::make_unique<Window>(world.engine(), o);
  }
  // Runs frames; the last one is rendered but not yet presented, so it can be read.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Presenting at the start of the next round instead of after render() is what leaves the
      // last picture readable: frames(3) renders three times and presents twice.
      if (i > 0) window->present();
      // Events are polled before the engine steps, so whatever a test pushed beforehand is seen by
      // the game in this very frame and drawn by the render that follows.
      window->pollEvents();
      // The step is a fixed sixtieth of a second, and the real time pollEvents() returns is
      // dropped, so game time does not depend on the speed of the machine.
      world.engine().frame(1.0 / 60.0);
      window->render();
    }
  }
  RgbaImage shot() {
    // The pixels must be read before presenting, since the content of the back buffer is undefined
    // after a swap.
    RgbaImage img = window->readPixels();
    window->present();
    return img;
  }
  // Takes a position with y from the bottom, as layouts give it, and turns it round for SDL, which
  // counts from the top: at a height of 720, y 100 becomes 619. The event is only queued; the game
  // sees it at the next frames().
  void pushMouse(Uint32 type, kv::Vec2 pixel) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events use different members of SDL's event union, so the position has to
    // go into the one that belongs to the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = static_cast<int>(pixel.x);
      e.motion.y = window->height() - 1 - static_cast<int>(pixel.y);
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<int>(pixel.x);
      e.button.y = window->height() - 1 - static_cast<int>(pixel.y);
    }
    SDL_PushEvent(&e);
  }

  // Only the key code is filled in; the scancode and the repeat flag stay zero, so a key down
  // reads as a fresh press and not as an automatic repeat.
  void pushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
  }
  // An unlit sheet filling the middle of the view, as a child of the camera.
  kv::Material& sheet(const test::TestScene& scene) {
    // Being the camera's child, the sheet stays one unit in front of it wherever the scene puts
    // the camera. It is unlit so that the colours read back come from the material and not from
    // the sun. The returned reference relies on the sheet's renderer keeping the material.
    kv::GameObject& go = world.engine().createObject("Sheet", &scene.camera->gameObject());
    go.transform().setLocalPosition({0, 0, 1});
    go.transform().setLocalScale({2, 2, 1});
    go.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Quad;
    auto mat = std::make_shared<kv::Material>();
    mat->unlit = true;
    go.AddComponent<kv::MeshRenderer>().setMaterial(mat);
    return *mat;
  }

  // Members are destroyed in reverse order, so the window goes before the world whose engine it
  // was built on. Keep this order.
  kv::test::TestWorld world;
  std::unique_ptr<Window> window;
};

TEST_F(WindowTest, DrawsTheSceneAndTheCanvasWithReadableText) {
  KV_NEEDS_DISPLAY();
  open();
  const test::TestScene scene = test::buildTestScene(world.engine());
  frames(3);
  const RgbaImage img = shot();
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  EXPECT_GE(distinctColours(img), 64u);
  // This exact number is tied to buildTestScene(): a renderer added or removed there changes it,
  // and with it the 9 expected in the cull distance test.
  EXPECT_EQ(window->sceneStats().drawn, 10);
  const Rgb sky = at(img, 640, 700);
  EXPECT_GT(sky.b, sky.r) << "sky at the top";
  const int red = countIn(img, {0, 0, 1280, 720}, [](Rgb c) { return c.r > 120 && c.g < 60 && c.b < 60; });
  EXPECT_GT(red, 800) << "the car's red body";

  const UiNode* label = nodeOf(window->layouts(), &scene.label->gameObject());
  ASSERT_NE(label, nullptr);
  const int area = static_cast<int>(label->rect.w * label->rect.h);
  const int glyphs = countIn(img, label->rect, [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; });
  EXPECT_GT(glyphs, 600) << "yellow glyph pixels of the label";
  // The upper limit guards the shape of the letters: glyphs drawn as solid boxes would fill much
  // more of the label than strokes do.
  EXPECT_LT(glyphs, area / 2);
  const int panel = countIn(img, label->rect, [](Rgb c) { return c.r < 60 && c.g < 60 && c.b < 80; });
  EXPECT_GT(panel, area / 3) << "the dark panel behind the label";
}

TEST_F(WindowTest, MouseClickPressesTheButtonUnderItAndReachesTheGameAsATouch) {
  KV_NEEDS_DISPLAY();
  open();
  const test::TestScene scene = test::buildTestScene(world.engine());
  // The counter lives on an object of its own, so a hit can only come through the listener,
  // whereas the probe below shares the button's object.
  auto& counter = world.engine().createObject("Target").AddComponent<Counter>();
  scene.button->addListener(counter, "Hit");
  auto& probe = scene.buttonObject->AddComponent<PressProbe>();
  // One frame has to run first, so that the layout exists and the click can be aimed at the
  // button's rectangle.
  frames(1);
  window->present();
  const UiNode* button = nodeOf(window->layouts(), scene.buttonObject);
  ASSERT_NE(button, nullptr);
  // The centre is copied because the node belongs to the layouts, which later frames may rebuild.
  const kv::Vec2 c = button->rect.center();

  pushMouse(SDL_MOUSEBUTTONDOWN, c);
  frames(1);
  ASSERT_EQ(world.engine().input().touchCount(), 1);
  EXPECT_EQ(world.engine().input().touches()[0].phase, kv::TouchPhase::Began);
  // The pushed position is cut to whole pixels, so it can differ from the centre by almost one;
  // 1.5 leaves room for that.
  EXPECT_NEAR(world.engine().input().touches()[0].position.x, c.x, 1.5f);
  EXPECT_NEAR(world.engine().input().touches()[0].position.y, c.y, 1.5f);
  EXPECT_EQ(counter.hits, 0) << "a button fires on release";
  EXPECT_EQ(probe.downs, 1);
  EXPECT_TRUE(probe.sawBegan) << "the press reaches controls in the frame whose input has the new touch";
  pushMouse(SDL_MOUSEBUTTONUP, c);
  frames(1);
  window->present();
  EXPECT_EQ(counter.hits, 1);

  // Down on the button, up elsewhere: no click.
  pushMouse(SDL_MOUSEBUTTONDOWN, c);
  // Press and release are both queued before a single frame, so this also covers a button going
  // down and up within one frame. The count stays at the 1 left by the click above.
  pushMouse(SDL_MOUSEBUTTONUP, {100, 300});
  frames(1);
  window->present();
  EXPECT_EQ(counter.hits, 1);
}

TEST_F(WindowTest, DynamicMeshIsUploadedAgainWhenItsRevisionChanges) {
  KV_NEEDS_DISPLAY();
  open();
  const test::TestScene scene = test::buildTestScene(world.engine());
  kv::GameObject& sheet = world.engine().createObject("Sheet", &scene.camera->gameObject());
  sheet.transform().setLocalPosition({0, 0, 1.5f});
  auto mesh = std::make_shared<kv::Mesh>();
  mesh->dynamic = true;
  // A square two units wide around its own origin, made of two triangles that share the diagonal
  // from corner 0 to corner 2.
  mesh->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  mesh->triangles = {0, 1, 2, 0, 2, 3};
  mesh->colors.assign(4, kv::Color{1, 0, 0, 1});
  sheet.AddComponent<kv::MeshFilter>().mesh = mesh;
  auto mat = std::make_shared<kv::Material>();
  mat->unlit = true;
  sheet.AddComponent<kv::MeshRenderer>().setMaterial(mat);

  frames(1);
  Rgb c = at(shot(), 640, 360);
  EXPECT_GT(c.r, 200);
  EXPECT_LT(c.b, 40);

  mesh->colors.assign(4, kv::Color{0, 0, 1, 1});
  // The colours were edited in place, in the same mesh object the renderer already drew; this call
  // is what marks them as new.
  mesh->markChanged();
  frames(1);
  c = at(shot(), 640, 360);
  EXPECT_LT(c.r, 40);
  EXPECT_GT(c.b, 200);

  // Half transparent vertex colours blend with what is behind.
  mesh->colors.assign(4, kv::Color{1, 1, 1, 0.5f});
  mesh->markChanged();
  frames(1);
  c = at(shot(), 640, 360);
  EXPECT_GT(c.r, 100);
  // In a plain blend, half transparent white over a background value b gives about 128 + b / 2.
  // Opaque white would be 255, so this limit fails if the vertex alpha is ignored.
  EXPECT_LT(c.r, 245);
}

TEST_F(WindowTest, KeysReachTheGameFocusLossReleasesThemAndF12SavesAScreenshot) {
  KV_NEEDS_DISPLAY();
  open();
  test::buildTestScene(world.engine());
  std::vector<bool> focus;
  window->onFocusChanged([&](bool on) { focus.push_back(on); });
  pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
  pushKey(SDL_KEYDOWN, SDLK_w);
  frames(1);
  window->present();
  EXPECT_TRUE(world.engine().input().backKeyDown());
  EXPECT_TRUE(world.engine().input().GetKey(kv::Key::W));
  // Typed text arrives as the keyboard layout makes it, for a text entry.
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  // The last two bytes are the UTF-8 form of one accented letter; the expectation below compares
  // bytes, so the text must arrive unconverted.
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "Ace \xc3\xa9");
  SDL_PushEvent(&typed);
  frames(1);
  window->present();
  EXPECT_EQ(world.engine().input().typedText(), "Ace \xc3\xa9");
  // A further frame without a text event shows that typed text lasts for one frame only.
  frames(1);
  window->present();
  EXPECT_EQ(world.engine().input().typedText(), "");
  // While a text entry holds the keyboard, Backspace takes a character back
  // and is no back key.
  world.engine().input().setTextEntry(true);
  pushKey(SDL_KEYDOWN, SDLK_BACKSPACE);
  frames(1);
  window->present();
  EXPECT_TRUE(world.engine().input().GetKeyDown(kv::Key::Backspace));
  EXPECT_FALSE(world.engine().input().backKeyDown());
  pushKey(SDL_KEYUP, SDLK_BACKSPACE);
  // Ends the text entry, so the keys pushed further down are handled as ordinary game keys again.
  world.engine().input().setTextEntry(false);

  // W and Escape went down earlier and no key up was ever pushed for them, so a release seen after
  // this event can only come from the loss of focus.
  SDL_Event lost{};
  lost.type = SDL_WINDOWEVENT;
  lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&lost);
  frames(1);
  window->present();
  EXPECT_TRUE(world.engine().input().GetKeyUp(kv::Key::W)) << "held keys come up when the window loses the focus";
  EXPECT_FALSE(world.engine().input().GetKey(kv::Key::Escape));
  // Only the last entry is checked, because the display itself may also have sent focus changes
  // since the callback was set.
  ASSERT_FALSE(focus.empty());
  EXPECT_FALSE(focus.back());

  pushKey(SDL_KEYDOWN, SDLK_F12);
  frames(1);
  window->present();
  ASSERT_EQ(window->screenshotsSaved().size(), 1u);
  const std::filesystem::path saved = window->screenshotsSaved()[0];
  EXPECT_EQ(saved.parent_path(), std::filesystem::path(world.dataDir().path()));
  // Searching backwards from position 0 can only match at the very start, so this asks whether the
  // name begins with the prefix.
  EXPECT_EQ(saved.filename().string().rfind("screenshot-", 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(saved));
}

// The test display is 1280x720: a window of twice that size nobody asked
// for opens within it, its shape kept.
TEST_F(WindowTest, AWindowLargerThanTheScreenIsScaledDownToFitIt) {
  KV_NEEDS_DISPLAY();
  WindowOptions o;
  o.width = 2560;
  o.height = 1200;
  // On a usable area of 1280x720 the width is the tighter limit: the factor is 0.5, which gives
  // 1280x600.
  o.fitScreen = true;
  open(o);
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  int w = 0, h = 0;
  // The window's drawing context is current on this thread, so SDL can hand back the underlying
  // window without Window having to expose it.
  SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
  EXPECT_LE(w, usable.w);
  EXPECT_LE(h, usable.h);
  // The tolerance covers rounding to whole pixels: 1280/602 is about 2.126 against 2.133 and
  // passes, while 1280/603 is already outside.
  EXPECT_NEAR(static_cast<double>(w) / h, 2560.0 / 1200.0, 0.01);
}

TEST_F(WindowTest, ScreenCapturesTheGameAsksForAreSavedAtTheirSizeFactor) {
  KV_NEEDS_DISPLAY();
  WindowOptions o;
  o.width = 320;
  o.height = 180;
  open(o);
  test::buildTestScene(world.engine());
  const std::string path = world.dataDir().file("2026-12-25_03-04-05.png");
  // The request is made before the frame and served by it; the file is expected once that frame
  // has been presented.
  world.engine().system<kv::ScreenCapture>().CaptureScreenshot(path, 4);
  frames(1);
  window->present();
  ASSERT_EQ(window->screenshotsSaved(), std::vector<std::string>{path});
  int w = 0, h = 0, n = 0;
  // Reads only the size from the file's header, without decoding the picture.
  ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &n));
  // Compared with the window's actual size, not the one asked for; at 320x180 and a factor of 4
  // the file is 1280x720.
  EXPECT_EQ(w, 4 * window->width());
  EXPECT_EQ(h, 4 * window->height());
}

TEST_F(WindowTest, MaterialTexturesFromPixelsOrFilesWithTheirOffset) {
  KV_NEEDS_DISPLAY();
  kv::test::TempDir assets;
  WindowOptions o;
  o.assetDirs = {assets.path()};
  open(o);
  const test::TestScene scene = test::buildTestScene(world.engine());
  kv::Material& m = sheet(scene);
  // Two texels: red on the left, blue on the right.
  auto pixels = std::make_shared<kv::Texture>();
  pixels->width = 2;
  pixels->height = 1;
  pixels->rgba = {255, 0, 0, 255, 0, 0, 255, 255};
  m.mainTexture = pixels;
  frames(1);
  RgbaImage img = shot();
  // The sheet spans the view; its texel centres fall at about x 330 and 950.
  EXPECT_GT(at(img, 330, 360).r, 200);
  EXPECT_GT(at(img, 950, 360).b, 200);

  // The offset is a fraction of the texture's width, so 0.5 is one texel of two. The right half
  // then samples past the edge, at 1.25 for 0.75, and needs the texture to repeat to come out red.
  m.SetTextureOffset("_MainTex", {0.5f, 0});  // shifted by one texel: the colours swap
  frames(1);
  img = shot();
  EXPECT_GT(at(img, 330, 360).b, 200);
  EXPECT_GT(at(img, 950, 360).r, 200);

  // The same picture from a file: top row green, bottom row white.
  const unsigned char png[] = {0, 255, 0, 255, 255, 255, 255, 255};
  // One pixel wide and two high: the first four bytes are the green row, the last four the white
  // one.
  RgbaImage file{1, 2, {png, png + 8}};
  std::string error;
  ASSERT_TRUE(writePng(assets.file("stripes.png"), file, error)) << error;
  auto loaded = std::make_shared<kv::Texture>();
  loaded->path = "stripes.png";
  m.mainTexture = loaded;
  // The offset belongs to the material and not to the texture, so the shift set above has to be
  // taken back for the new picture.
  m.SetTextureOffset("_MainTex", {0, 0});
  frames(1);
  img = shot();
  // Both points lie about 48 pixels from an edge, far from the middle, where the two rows may
  // blend into each other.
  const Rgb top = at(img, 640, 672), bottom = at(img, 640, 48);
  EXPECT_GT(top.g, 200);
  EXPECT_LT(top.r, 60) << "the file's first row is the top of the picture";
  // Red is the channel that tells the rows apart: green is high in both, but red is 0 in the green
  // row and 255 in the white one.
  EXPECT_GT(bottom.r, 200);
}

TEST_F(WindowTest, SkyFollowsTheSkyMaterialAndFogTintsTheDistance) {
  KV_NEEDS_DISPLAY();
  open();
  test::buildTestScene(world.engine());
  world->renderSettings().skybox->color = {0.9f, 0.2f, 0.1f, 1};
  frames(1);
  const Rgb sky = at(shot(), 640, 710);
  EXPECT_GT(sky.r, sky.b + 80);

  world->renderSettings().fog = true;
  world->renderSettings().fogColor = {0.9f, 0.9f, 0.9f, 1};
  world->renderSettings().fogDensity = 0.08f;
  frames(1);
  const RgbaImage foggy = shot();
  const Rgb near = at(foggy, 640, 40), far = at(foggy, 640, 480);
  // Blue shows the fog best: the sky was just given a blue of 0.1 and the ground is green, while
  // the fog colour's blue is 0.9, about 230 of 255.
  EXPECT_GT(far.b, 180) << "the far ground fades into the fog colour";
  EXPECT_GT(near.g, near.b + 40) << "the near ground stays green";
}

TEST_F(WindowTest, FillsTogglesAndSlidersShowTheirState) {
  KV_NEEDS_DISPLAY();
  open();
  kv::Engine& e = world.engine();
  kv::GameObject& canvas = e.createObject("Canvas");
  canvas.AddComponent<kv::Canvas>();
  auto widget = [&](const char* name, kv::Vec2 pos) -> kv::GameObject& {
    kv::GameObject& go = e.createObject(name, &canvas);
    auto& rt = go.AddComponent<kv::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = {200, 60};
    return go;
  };
  auto& bar = widget("Bar", {-300, 200}).AddComponent<kv::Image>();
  bar.color = {1, 0, 0, 1};
  bar.type = kv::ImageType::Filled;
  bar.setFillAmount(0.25f);
  kv::GameObject& on = widget("SoundOn", {-300, 0});
  on.AddComponent<kv::Toggle>().setIsOnWithoutNotify(true);
  kv::GameObject& off = widget("SoundOff", {0, 0});
  // Left as constructed: the expectations for this switch, and for the one with the Checkmark
  // child, rely on a new toggle being off.
  off.AddComponent<kv::Toggle>();
  kv::GameObject& checked = widget("Checked", {300, 0});
  auto& checkedToggle = checked.AddComponent<kv::Toggle>();
  // This mark is tied to its toggle by the child's name alone, whereas the check box further down
  // points to its mark through graphic.
  kv::GameObject& mark = e.createObject("Checkmark", &checked);
  auto& mrt = mark.AddComponent<kv::RectTransform>();
  mrt.sizeDelta = {40, 40};
  mark.AddComponent<kv::Image>().color = {0, 0, 1, 1};
  // A check box whose mark is its graphic: off, the mark is inactive, and
  // still no switch may stand in for it.
  kv::GameObject& box = widget("CheckBox", {300, 200});
  auto& boxToggle = box.AddComponent<kv::Toggle>();
  kv::GameObject& boxMark = e.createObject("Mark", &box);
  boxMark.AddComponent<kv::RectTransform>().sizeDelta = {40, 40};
  boxMark.AddComponent<kv::Image>().color = {0, 0, 1, 1};
  boxToggle.graphic = &boxMark;
  boxToggle.setIsOnWithoutNotify(false);
  auto& slider = widget("Progress", {0, -200}).AddComponent<kv::Slider>();
  slider.value = 0.5f;
  slider.gameObject().AddComponent<kv::Image>().color = {0, 1, 0, 1};

  frames(1);
  RgbaImage img = shot();
  // The node is used without a null check, so this works only for objects that were laid out in
  // the last frame.
  auto rectOf = [&](kv::GameObject& go) { return nodeOf(window->layouts(), &go)->rect; };
  auto redIn = [](Rgb c) { return c.r > 200 && c.g < 50 && c.b < 50; };
  auto greenIn = [](Rgb c) { return c.g > 150 && c.r < 100 && c.b < 120; };
  auto blueIn = [](Rgb c) { return c.b > 200 && c.r < 50 && c.g < 50; };
  const Rect barRect = rectOf(bar.gameObject());
  // At one pixel per canvas unit, a quarter of the 200x60 bar is 50x60, or 3000 pixels; the limit
  // of 2500 leaves room for its edges.
  EXPECT_GT(countIn(img, {barRect.x, barRect.y, barRect.w * 0.25f, barRect.h}, redIn), 2500);
  // Starting at 0.3 instead of 0.25 skips a strip 10 units wide, so a softened edge of the fill
  // does not count as an overrun.
  EXPECT_EQ(countIn(img, {barRect.x + barRect.w * 0.3f, barRect.y, barRect.w * 0.7f, barRect.h}, redIn), 0);
  EXPECT_GT(countIn(img, rectOf(on), greenIn), 300) << "an on switch is green";
  EXPECT_EQ(countIn(img, rectOf(off), greenIn), 0);
  EXPECT_EQ(countIn(img, rectOf(checked), greenIn), 0) << "a toggle with a Checkmark child draws no switch";
  EXPECT_EQ(countIn(img, rectOf(checked), blueIn), 0) << "its checkmark hides while off";
  auto lightIn = [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  EXPECT_GT(countIn(img, rectOf(off), lightIn), 50) << "an off switch shows its knob";
  EXPECT_EQ(countIn(img, rectOf(box), lightIn), 0) << "a toggle with a graphic draws no switch, on or off";
  const Rect sliderRect = rectOf(slider.gameObject());
  EXPECT_GT(countIn(img, {sliderRect.x, sliderRect.y, sliderRect.w * 0.45f, sliderRect.h}, greenIn), 3000);
  // The halves around the middle leave out 0.45 to 0.55 for the same reason: the fill ends at 0.5.
  EXPECT_EQ(countIn(img, {sliderRect.x + sliderRect.w * 0.55f, sliderRect.y, sliderRect.w * 0.45f, sliderRect.h}, greenIn), 0);

  checkedToggle.setIsOnWithoutNotify(true);
  frames(1);
  img = shot();
  EXPECT_GT(countIn(img, rectOf(checked), blueIn), 1000);
}

// A picture seen for the first time is uploaded while the canvas is drawn; a
// label drawn after it in the same frame must still read the font. A dark
// picture sampled as the font hides the label, a light one turns its glyphs
// into solid boxes: either way the first frame differs from the next one.
TEST_F(WindowTest, LabelAfterAPictureUploadedInTheSameFrameKeepsItsGlyphs) {
  KV_NEEDS_DISPLAY();
  open();
  kv::Engine& e = world.engine();
  kv::GameObject& canvas = e.createObject("Canvas");
  canvas.AddComponent<kv::Canvas>();
  auto widget = [&](const char* name, kv::Vec2 pos, kv::Vec2 size) -> kv::GameObject& {
    kv::GameObject& go = e.createObject(name, &canvas);
    auto& rt = go.AddComponent<kv::RectTransform>();
    rt.anchoredPosition = pos;
    rt.sizeDelta = size;
    return go;
  };
  // The backing is created first and lies under the others, so the label's pixels are counted
  // against a dark, even colour.
  widget("Backing", {0, 0}, {900, 300}).AddComponent<kv::Image>().color = {0.05f, 0.05f, 0.08f, 1};
  auto& icon = widget("Icon", {-300, 0}, {120, 120}).AddComponent<kv::Image>();
  kv::GameObject& labelObject = widget("Label", {120, 0}, {560, 120});
  auto& label = labelObject.AddComponent<kv::Text>();
  label.text = test::kLabelText;
  label.fontSize = 64;
  label.bold = true;
  label.color = {1, 0.85f, 0.2f, 1};

  auto glyphs = [](Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; };
  // Neither colour passes the glyph test above: the green has too little red and the white too
  // much blue. Picture pixels can therefore not be mistaken for letters.
  const struct {
    const char* what;
    unsigned char rgb[3];
  } pictures[] = {{"a dark green picture", {20, 160, 40}}, {"a white picture", {255, 255, 255}}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.what);
    // A new texture object each round makes the picture unknown to the renderer again; changing
    // only the old one's pixels would not test a first upload.
    auto texture = std::make_shared<kv::Texture>();
    texture->width = texture->height = 4;
    for (int i = 0; i < 16; ++i) texture->rgba.insert(texture->rgba.end(), {p.rgb[0], p.rgb[1], p.rgb[2], 255});
    icon.sprite = texture;
    frames(1);  // the frame that uploads the picture
    const RgbaImage first = shot();
    frames(1);
    const RgbaImage next = shot();

    const Rect iconRect = nodeOf(window->layouts(), &icon.gameObject())->rect;
    const Rgb centre = at(first, static_cast<int>(iconRect.center().x), static_cast<int>(iconRect.center().y));
    EXPECT_NEAR(centre.g, p.rgb[1], 8) << "the icon shows its picture";
    const Rect labelRect = nodeOf(window->layouts(), &labelObject)->rect;
    const int steady = countIn(next, labelRect, glyphs);
    // The later frame is checked on its own first, because two frames that both lack the label
    // would agree with each other.
    EXPECT_GT(steady, 1500) << "yellow glyph pixels of the label";
    EXPECT_LT(steady, static_cast<int>(labelRect.w * labelRect.h) / 3);
    // The allowed difference is a fiftieth of the steady count, in whole pixels: 30 for a count of
    // 1500.
    EXPECT_NEAR(countIn(first, labelRect, glyphs), steady, steady / 50) << "the label in the upload's frame";
  }
}

TEST_F(WindowTest, LayerCullDistanceHidesFarRenderersOfThatLayer) {
  KV_NEEDS_DISPLAY();
  open();
  const test::TestScene scene = test::buildTestScene(world.engine());
  frames(1);
  window->present();
  // The baseline: nothing is culled before a distance is set, so the single culled renderer below
  // comes from the Props layer, and the drawn count goes from 10 to 9.
  EXPECT_EQ(window->sceneStats().culled, 0);
  scene.camera->layerCullDistances[kv::layers::Props] = 5;  // the ramp is farther than that
  frames(1);
  window->present();
  EXPECT_EQ(window->sceneStats().culled, 1);
  EXPECT_EQ(window->sceneStats().drawn, 9);
}

// Copies of one mesh in one call, a decal on the ground, glowing particles,
// and the camera's shake moving the picture without moving the camera.
TEST_F(WindowTest, InstancesDecalsParticlesAndShakeAreDrawn) {
  KV_NEEDS_DISPLAY();
  open();
  const test::TestScene scene = test::buildTestScene(world.engine());
  kv::Engine& e = world.engine();
  auto unlit = [](kv::Color c) {
    auto m = std::make_shared<kv::Material>();
    m->color = c;
    m->unlit = true;
    return m;
  };
  frames(1);
  // Taken before anything is added, so that colours the scene already contains are not credited to
  // the new objects.
  const RgbaImage before = shot();

  kv::GameObject& row = e.createObject("Posts");
  row.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Cube;
  auto& posts = row.AddComponent<kv::InstancedRenderer>();
  posts.material = unlit({0.1f, 0.1f, 1, 1});
  // Three posts two units apart; each is 2 high with its centre at height 1, so it stands on the
  // ground.
  for (float x : {-4.0f, -2.0f, 0.0f})
    posts.set->instances.push_back({{x, 1, 9}, {}, {0.8f, 2, 0.8f}, kv::Color::white()});
  posts.set->markChanged();

  kv::GameObject& mark = e.createObject("Mark");
  // Raised a hundredth of a unit above the ground so that the two surfaces do not compete for the
  // same depth.
  mark.transform().setPosition({-3, 0.01f, 1});
  // The quad stands upright by default; a quarter turn about x lays it flat.
  mark.transform().setRotation(kv::Quat::euler(90, 0, 0));
  mark.transform().setLocalScale({3, 3, 1});
  mark.AddComponent<kv::MeshFilter>().primitive = kv::PrimitiveType::Quad;
  // With an alpha of 0.8 red and blue reach at least about 204 in a plain blend, above the 180
  // asked for below, while a fifth of the ground's green still shows through.
  auto decal = unlit({1, 0, 1, 0.8f});
  decal->decal = true;
  mark.AddComponent<kv::MeshRenderer>().setMaterial(decal);

  kv::GameObject& sparks = e.createObject("Sparks");
  sparks.transform().setPosition({2, 2, 2});
  auto& emitter = sparks.AddComponent<kv::ParticleEmitter>();
  // With continuous emission off, the single burst below is the only source, and a lifetime of 5
  // seconds outlasts the test, so the count is exactly 20.
  emitter.emitting = false;
  emitter.speed = 0.2f;
  emitter.lifetime = 5;
  emitter.startSize = emitter.endSize = 1.5f;
  emitter.startColor = emitter.endColor = {1, 0.9f, 0.3f, 1};
  emitter.additive = true;
  emitter.emit(20);

  frames(1);
  const RgbaImage img = shot();
  EXPECT_EQ(window->sceneStats().instances, 3);
  EXPECT_EQ(window->sceneStats().particles, 20);
  const Rect all{0, 0, 1280, 720};
  auto blue = [](Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; };
  auto magenta = [](Rgb c) { return c.r > 180 && c.b > 180 && c.g < 90; };
  auto glow = [](Rgb c) { return c.r > 240 && c.g > 220 && c.b > 120; };
  EXPECT_GT(countIn(img, all, blue), 3000) << "three blue posts";
  EXPECT_EQ(countIn(before, all, blue), 0);
  EXPECT_GT(countIn(img, all, magenta), 1500) << "the decal on the ground";
  EXPECT_GT(countIn(img, all, glow), countIn(before, all, glow) + 500) << "the glowing particles";

  const kv::Vec3 camAt = scene.camera->transform().position();
  scene.camera->shakeOffset = {0, 1.5f, 0};
  frames(1);
  const RgbaImage shaken = shot();
  EXPECT_EQ(scene.camera->transform().position(), camAt);
  int changed = 0;
  // Compares every eighth pixel in both directions, 160 by 90 or 14400 points, so 500 changed ones
  // are about 3.5 percent of the picture.
  for (int y = 0; y < 720; y += 8)
    for (int x = 0; x < 1280; x += 8) {
      const Rgb a = at(img, x, y), b = at(shaken, x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++changed;
    }
  EXPECT_GT(changed, 500) << "the picture moved with the shake";
}

// The player's choice in the preference store: Low draws the 3D pass at a
// reduced scale without sun shadows, High at full size.
TEST_F(WindowTest, QualityChoiceSetsTheRenderScale) {
  KV_NEEDS_DISPLAY();
  open();
  test::buildTestScene(world.engine());
  auto& prefs = world.engine().services().prefs;
  ASSERT_TRUE(prefs);
  prefs->SetInt(kv::kGraphicsQualityPref, static_cast<int>(kv::GraphicsQuality::Low));
  // The preference is changed while the window is open, and a single frame must be enough for it
  // to take effect.
  frames(1);
  window->present();
  EXPECT_EQ(window->quality(), kv::GraphicsQuality::Low);
  EXPECT_LE(window->sceneStats().renderScale, 0.8f);
  EXPECT_EQ(window->sceneStats().shadowCasters, 0);
  prefs->SetInt(kv::kGraphicsQualityPref, static_cast<int>(kv::GraphicsQuality::High));
  frames(1);
  const RgbaImage img = shot();
  EXPECT_EQ(window->sceneStats().renderScale, 1.0f);
  // Also gives the zero under Low its meaning: the same scene does have objects that cast shadows.
  EXPECT_GT(window->sceneStats().shadowCasters, 0);
  EXPECT_GE(distinctColours(img), 64u);
}

TEST_F(WindowTest, SavesScreenshotsAtSceneChangesAndWhenTheResultScreenShows) {
  KV_NEEDS_DISPLAY();
  kv::test::TempDir dir;
  kv::GameObject* result = nullptr;
  // The builder runs only when the scene is loaded, so result stays null until loadSceneNow()
  // below; it is captured by reference and must outlive that call.
  world.engine().registerScene("Garage", [&](kv::Engine& e) {
    test::buildTestScene(e);
    result = &e.createObject(kResultScreenName);
    // Starts inactive, so the first screenshot can only be due to the scene change and the second
    // only to the activation.
    result->SetActive(false);
  });
  WindowOptions o;
  o.screenshotDir = dir.path();
  open(o);
  world.engine().loadSceneNow("Garage");
  // Several frames pass but just one file is expected: a scene is captured once, not again in each
  // frame it stays on screen.
  frames(3);
  window->present();
  ASSERT_EQ(window->screenshotsSaved().size(), 1u);
  EXPECT_EQ(std::filesystem::path(window->screenshotsSaved()[0]).filename(), "001-Garage.png");

  result->SetActive(true);
  frames(3);
  window->present();
  ASSERT_EQ(window->screenshotsSaved().size(), 2u);
  const std::string second = window->screenshotsSaved()[1];
  // The number runs on across both kinds of screenshot, which keeps the files in the order they
  // were taken.
  EXPECT_EQ(std::filesystem::path(second).filename(), "002-ResultScreen.png");

  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes the buffer w * h * 4 bytes whatever the file holds; n receives the
  // file's own channel count.
  unsigned char* px = stbi_load(second.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  // The pixels are copied into the image's own vector, so the decoder's buffer can be freed right
  // after.
  RgbaImage img{w, h, std::vector<unsigned char>(px, px + static_cast<std::size_t>(w) * h * 4)};
  stbi_image_free(px);
  EXPECT_EQ(w, 1280);
  EXPECT_GE(distinctColours(img), 64u);
}

}  // namespace
}  // namespace frontend
