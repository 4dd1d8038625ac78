// Frame time of the window at 1280x720, split into simulation (the engine
// frame) and drawing (scene, UI, swap), medians over 300 frames: on a
// level-sized scene made here (about 300 renderers, a car driving round, a
// HUD canvas) and on the game's first career level.
//
// Needs a display: xvfb-run -a -s "-screen 0 1280x720x24" build/bin/bench_frontend
// On Mesa's software rasterizer the drawing time follows the core count.
#include <benchmark/benchmark.h>

#ifdef KORVATH_HAS_FRONTEND
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <ctime>
#include <unistd.h>

#include "content/session.h"
#include "engine/core/engine.h"
#include "engine/render/quality.h"
#include "engine/render/render.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/ui/ui.h"
#include "frontend/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Makes a separate material on each call. buildLevel keeps most of them in variables and shares
// each among many shapes.
std::shared_ptr<kv::Material> material(kv::Color c) {
  auto m = std::make_shared<kv::Material>();
  m->color = c;
  return m;
}

// Adds exactly one renderer, which buildLevel's count relies on. Position and scale are local, so
// with a parent they are relative to it. The default layer is Props, the one buildLevel's camera
// gives a cull distance.
kv::GameObject& shape(kv::Engine& e, kv::PrimitiveType type, kv::Vec3 pos, kv::Vec3 scale, const std::shared_ptr<kv::Material>& m,
                      kv::GameObject* parent = nullptr, int layer = kv::layers::Props) {
  kv::GameObject& go = e.createObject("Shape", parent);
  go.layer = layer;
  go.transform().setLocalPosition(pos);
  go.transform().setLocalScale(scale);
  go.AddComponent<kv::MeshFilter>().primitive = type;
  go.AddComponent<kv::MeshRenderer>().setMaterial(m);
  return go;
}

// Drives the car round a circle, the camera behind it, and the HUD clock.
class Tour : public kv::Component {
 public:
  // These four have to be set before the first frame, as Update uses them unchecked.
  kv::GameObject* car = nullptr;
  kv::GameObject* camera = nullptr;
  kv::Text* clock = nullptr;
  kv::Image* bar = nullptr;
  void Update() override {
    t += engine().time().deltaTime;
    // A quarter radian per second at radius 60 is 15 units per second, a lap in about 25 seconds.
    // The 330 frames of a run, at 1/60 s each, cover 5.5 seconds or roughly a fifth of the circle.
    const float a = t * 0.25f;
    const kv::Vec3 p{std::cos(a) * 60, 0, std::sin(a) * 60};
    // The direction of travel, already of length 1. At a = 0 the car is at (60, 0, 0) heading
    // along +z, and the camera sits at (60, 4, -9).
    const kv::Vec3 dir{-std::sin(a), 0, std::cos(a)};
    car->transform().setPosition(p);
    car->transform().setRotation(kv::Quat::lookRotation(dir));
    camera->transform().setPosition(p - dir * 9 + kv::Vec3{0, 4, 0});
    camera->transform().lookAt(p + kv::Vec3{0, 1, 0});
    // Whole tenths of a second keep the parts consistent: 754 gives 754 / 600 = 1 minute, 75 % 60
    // = 15 seconds and 4 tenths, shown as "1:15.4".
    const int tenths = static_cast<int>(t * 10);
    clock->text = std::to_string(tenths / 600) + ":" + std::to_string(tenths / 10 % 60) + "." + std::to_string(tenths % 10);
    // Fills from empty to full in ten seconds, then starts over, so the bar changes on every
    // frame.
    bar->setFillAmount(std::fmod(t * 0.1f, 1.0f));
  }
  float t = 0;
};

// Pins both anchors to one point of the parent and gives the element a size of its own, where
// label spreads its anchors over the whole parent.
kv::RectTransform& rect(kv::GameObject& go, kv::Vec2 anchor, kv::Vec2 pos, kv::Vec2 size) {
  auto& rt = go.AddComponent<kv::RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

// A radius of half the side makes a round panel, as the 70 by 70 pause button does with 35.
kv::Image& panel(kv::Engine& e, kv::GameObject& parent, kv::Vec2 anchor, kv::Vec2 pos, kv::Vec2 size, kv::Color c, float radius) {
  kv::GameObject& go = e.createObject("Panel", &parent);
  rect(go, anchor, pos, size);
  auto& img = go.AddComponent<kv::Image>();
  img.color = c;
  img.cornerRadius = radius;
  return img;
}

// The anchors span the parent from corner to corner and the size adds nothing, so the text takes
// the parent's area and needs no position.
kv::Text& label(kv::Engine& e, kv::GameObject& parent, const std::string& text, float size) {
  kv::GameObject& go = e.createObject("Label", &parent);
  auto& rt = go.AddComponent<kv::RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.sizeDelta = {0, 0};
  auto& t = go.AddComponent<kv::Text>();
  t.text = text;
  t.fontSize = size;
  t.bold = true;
  return t;
}

// Builds the whole scene before the first frame and returns the number of mesh renderers, which
// the benchmark reports as a counter. The HUD's panels and texts are not included.
int buildLevel(kv::Engine& e) {
  auto sky = material({0.38f, 0.58f, 0.92f, 1});
  e.renderSettings().skybox = sky;
  e.renderSettings().fog = true;
  e.renderSettings().fogDensity = 0.004f;
  kv::GameObject& sun = e.createObject("Sun");
  sun.transform().setRotation(kv::Quat::euler(45, -40, 0));
  sun.AddComponent<kv::Light>();

  // Counted by hand, so new shapes must be added here too. The sum is 1 ground, 72 road pieces,
  // 100 tree parts, 60 gate parts, 60 ramps and crates, and 6 car parts: 299.
  int renderers = 0;
  auto grass = material({0.35f, 0.6f, 0.3f, 1}), road = material({0.3f, 0.3f, 0.32f, 1});
  auto wood = material({0.45f, 0.3f, 0.2f, 1}), leaf = material({0.2f, 0.5f, 0.25f, 1});
  auto ramp = material({0.9f, 0.55f, 0.15f, 1}), gate = material({0.2f, 0.8f, 1.0f, 1});
  auto concrete = material({0.7f, 0.7f, 0.68f, 1});
  // The banners share this material, so setting it once makes all twenty glow.
  gate->emission = 0.4f;
  shape(e, kv::PrimitiveType::Plane, {0, 0, 0}, {40, 1, 40}, grass, nullptr, kv::layers::Ground);
  ++renderers;
  // Pieces sit 2 * pi * 60 / 72 = 5.24 units apart along the centre line and are 5.6 long, so
  // neighbours overlap there.
  for (int i = 0; i < 72; ++i) {  // the road round the circle
    const float a = i * 2 * kv::kPi / 72;
    auto& seg = shape(e, kv::PrimitiveType::Cube, {std::cos(a) * 60, 0.02f, std::sin(a) * 60}, {10, 0.04f, 5.6f}, road,
                      nullptr, kv::layers::Ground);
    // Turns the piece's 10-unit side to point away from the centre. The angle is converted because
    // euler takes degrees.
    seg.transform().setRotation(kv::Quat::euler(0, -a * kv::kRad2Deg, 0));
    ++renderers;
  }
  for (int i = 0; i < 50; ++i) {  // trees inside and outside the road
    const float a = i * 2 * kv::kPi / 50 + 0.3f;
    // The road reaches from radius 55 to 65, so trees at 45 and 78 stand clear of it on either
    // side.
    const float r = i % 2 ? 45.0f : 78.0f;
    shape(e, kv::PrimitiveType::Cylinder, {std::cos(a) * r, 1.5f, std::sin(a) * r}, {0.5f, 1.5f, 0.5f}, wood);
    shape(e, kv::PrimitiveType::Sphere, {std::cos(a) * r, 4, std::sin(a) * r}, {3.5f, 3.5f, 3.5f}, leaf);
    renderers += 2;
  }
  for (int i = 0; i < 20; ++i) {  // checkpoint gates: two posts and a banner
    const float a = i * 2 * kv::kPi / 20;
    kv::GameObject& g = e.createObject("Checkpoint");
    // The parent is placed and turned, and the parts use its local axes: posts at -6 and 6 stand
    // just outside the road's half width of 5, with the banner across the top.
    g.transform().setPosition({std::cos(a) * 60, 0, std::sin(a) * 60});
    g.transform().setRotation(kv::Quat::euler(0, -a * kv::kRad2Deg, 0));
    shape(e, kv::PrimitiveType::Cylinder, {-6, 2.5f, 0}, {0.4f, 2.5f, 0.4f}, concrete, &g);
    shape(e, kv::PrimitiveType::Cylinder, {6, 2.5f, 0}, {0.4f, 2.5f, 0.4f}, concrete, &g);
    shape(e, kv::PrimitiveType::Cube, {0, 5, 0}, {12.4f, 0.8f, 0.3f}, gate, &g);
    renderers += 3;
  }
  for (int i = 0; i < 12; ++i) {  // ramps and crates between the gates
    // The half step puts the ramps at 15, 45, 75 degrees and so on. Gates stand at multiples of 18
    // degrees, and no ramp angle is one of those.
    const float a = (i + 0.5f) * 2 * kv::kPi / 12;
    auto& w = shape(e, kv::PrimitiveType::Wedge, {std::cos(a) * 60, 0.75f, std::sin(a) * 60}, {4, 1.5f, 6}, ramp);
    w.transform().setRotation(kv::Quat::euler(0, -a * kv::kRad2Deg + 90, 0));
    // The crates run inwards at radii 52, 50.4, 48.8 and 47.2, alternating between heights 0.6 and
    // 1.8, inside the road's inner edge.
    for (int k = 0; k < 4; ++k)
      shape(e, kv::PrimitiveType::Cube, {std::cos(a) * (52 - k * 1.6f), 0.6f + (k % 2) * 1.2f, std::sin(a) * (52 - k * 1.6f)},
            {1.2f, 1.2f, 1.2f}, wood);
    renderers += 5;
  }
  // An empty parent for the body, cabin and wheels. Tour moves this one object and the parts
  // follow.
  kv::GameObject& car = e.createObject("Car");
  car.tag = "PlayerMain";
  car.layer = kv::layers::Vehicle;
  shape(e, kv::PrimitiveType::Cube, {0, 0.7f, 0}, {1.8f, 0.6f, 4}, material({0.85f, 0.1f, 0.12f, 1}), &car, kv::layers::Vehicle);
  shape(e, kv::PrimitiveType::Cube, {0, 1.25f, -0.3f}, {1.5f, 0.55f, 2}, material({0.15f, 0.2f, 0.3f, 1}), &car,
        kv::layers::Vehicle);
  // Each wheel gets its own material here, unlike the shared ones above, which adds four materials
  // to the scene.
  for (float x : {-0.95f, 0.95f})
    for (float z : {-1.3f, 1.3f})
      shape(e, kv::PrimitiveType::Cylinder, {x, 0.38f, z}, {0.76f, 0.15f, 0.76f}, material({0.08f, 0.08f, 0.08f, 1}), &car,
            kv::layers::Vehicle)
          .transform()
          .setLocalRotation(kv::Quat::euler(0, 0, 90));
  renderers += 6;

  kv::GameObject& cam = e.createObject("Camera");
  // Applies to the Props layer, which holds trees, gates, ramps and crates. Those on the far side
  // of the circle can be more than 120 units away, one reason the drawn counter may be below the
  // renderers counter.
  cam.AddComponent<kv::Camera>().layerCullDistances[kv::layers::Props] = 120;

  // The HUD: a top bar with level, clock and stars, a progress bar, a pause
  // button, the driving buttons and a nitro gauge.
  kv::GameObject& canvasObj = e.createObject("Hud");
  canvasObj.AddComponent<kv::Canvas>();
  auto& top = panel(e, canvasObj, {0.5f, 1}, {0, -45}, {760, 70}, {0.06f, 0.08f, 0.12f, 0.8f}, 20);
  label(e, top.gameObject(), "LEVEL 7", 30).alignment = kv::TextAnchor::MiddleLeft;
  auto& clock = label(e, top.gameObject(), "0:00.0", 34);
  // The three markers step 44 units left from the right edge, at -40, -84 and -128; being 36 wide,
  // they leave gaps of 8.
  for (int s = 0; s < 3; ++s)
    panel(e, top.gameObject(), {1, 0.5f}, {-40.0f - s * 44, 0}, {36, 36}, {1, 0.8f, 0.2f, 1}, 18);
  auto& track = panel(e, canvasObj, {0.5f, 1}, {0, -100}, {500, 16}, {0, 0, 0, 0.4f}, 8);
  auto& bar = panel(e, track.gameObject(), {0.5f, 0.5f}, {0, 0}, {496, 12}, {0.3f, 0.85f, 0.4f, 1}, 6);
  // Makes the image follow its fill amount, which Tour changes each frame.
  bar.type = kv::ImageType::Filled;
  auto& pause = panel(e, canvasObj, {1, 1}, {-60, -50}, {70, 70}, {0.95f, 0.95f, 0.95f, 0.9f}, 35);
  pause.gameObject().AddComponent<kv::Button>();
  label(e, pause.gameObject(), "II", 30).color = {0.1f, 0.1f, 0.15f, 1};
  // This array and the next two run in step: entry i of each describes one button. The first two
  // sit at the bottom left, the last two at the bottom right.
  const char* names[] = {"\xE2\x97\x80", "\xE2\x96\xB6", "GAS", "BRAKE"};
  const kv::Vec2 anchors[] = {{0, 0}, {0, 0}, {1, 0}, {1, 0}};
  const kv::Vec2 places[] = {{100, 100}, {250, 100}, {-100, 110}, {-250, 100}};
  for (int i = 0; i < 4; ++i) {
    auto& b = panel(e, canvasObj, anchors[i], places[i], {130, 130}, {1, 1, 1, 0.25f}, 65);
    b.gameObject().AddComponent<kv::Button>();
    label(e, b.gameObject(), names[i], 32);
  }
  // The gauge keeps its fill of 0.65 for the whole run; it is there to have a radial fill drawn.
  auto& nitro = panel(e, canvasObj, {1, 0}, {-100, 260}, {110, 110}, {0.2f, 0.7f, 1, 0.9f}, 55);
  nitro.type = kv::ImageType::Filled;
  nitro.fillMethod = kv::FillMethod::Radial360;
  nitro.setFillAmount(0.65f);

  // Set up right after creation, because the component's Update needs all four pointers on the
  // first frame.
  auto& tour = e.createObject("Tour").AddComponent<Tour>();
  tour.car = &car;
  tour.camera = &cam;
  tour.clock = &clock;
  tour.bar = &bar;
  return renderers;
}

// Sums the time of all threads, so it can grow faster than the clock on the wall. 2 s and
// 500000000 ns give 2500.
double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Takes a copy because nth_element reorders it. With an even count it returns the upper of the two
// middle values: for 300 frames the 151st smallest. Empty input gives 0, which happens when a
// benchmark stops before its first sample.
double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Arg: sun shadows on/off. Multisampling is on where the renderer is a
// graphics card (off on Mesa's software rasterizer).
void BM_WindowFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. Skipping here shows up as an error on this benchmark while
  // the others still run.
  if (!display || !*display) {
    state.SkipWithError("No display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  // The process id keeps two runs at the same time out of each other's data.
  const auto dataDir = std::filesystem::temp_directory_path() / ("korvath-bench-" + std::to_string(getpid()));
  {
    kv::ServicesConfig config;
    config.dataDir = dataDir.string();
    kv::Engine engine(kv::makeServices(config));
    engine.log().setLevel(kv::LogLevel::Warning);
    frontend::WindowOptions options;
    // Without these two settings a frame could wait for the display or the frame cap, and that
    // wait would be counted as drawing time.
    options.vsync = false;
    options.maxFrameRate = 0;
    options.sound = false;
    options.shadows = state.range(0) != 0;
    // Declared outside the try block so the window outlives it, and after the engine so it is
    // destroyed before the engine it was given.
    std::unique_ptr<frontend::Window> window;
    try {
      window = std::make_unique<frontend::Window>(engine, options);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    const int renderers = buildLevel(engine);
    for (int i = 0; i < 30; ++i) {  // warm up: uploads, glyph layouts, shader compiles in the driver
      window->pollEvents();
      engine.frame(1.0 / 60.0);
      window->draw();
    }
    std::vector<double> sim, draw, total;
    for (auto _ : state) {
      // Polling stays outside the three timings below, though the benchmark's own time per
      // iteration includes it.
      window->pollEvents();
      const auto t0 = Clock::now();
      engine.frame(1.0 / 60.0);
      const auto t1 = Clock::now();
      window->draw();
      const auto t2 = Clock::now();
      sim.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      total.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    // Medians, so a few frames disturbed by other work on the machine do not shift the result.
    state.counters["sim_ms"] = median(sim);
    state.counters["draw_ms"] = median(draw);
    state.counters["frame_ms"] = median(total);
    state.counters["renderers"] = renderers;
    // Describes the last frame alone; the scene keeps moving, so the number differs from frame to
    // frame.
    state.counters["drawn"] = window->sceneStats().drawn;
    state.counters["cores"] = std::thread::hardware_concurrency();
  }
  // The block above has closed by now, so the window and engine are gone before their data
  // directory is. The error code form keeps a failed removal from throwing.
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}
// A fixed 300 iterations makes the run with shadows and the one without cover the same stretch of
// the tour, so their medians compare like with like.
BENCHMARK(BM_WindowFrame)->ArgName("shadows")->Arg(1)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond);

// A career level, driven by the autopilot (--play career:N): real physics,
// vehicles, course and HUD. Args: the level (1, and 15, the busiest) and the
// graphics quality (-1 the renderer's default, 0 low, 1 medium, 2 high).
void BM_GameLevelFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("No display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  const auto dataDir = std::filesystem::temp_directory_path() / ("korvath-bench-level-" + std::to_string(getpid()));
  {
    content::SessionOptions so;
    so.dataDir = dataDir.string();
    so.seed = 1;
    so.headless = false;
    so.logLevel = kv::LogLevel::Warning;
    // The level number becomes part of the text, for example "career:15".
    so.play = "career:" + std::to_string(state.range(0));
    so.unlock = true;
    content::GameSession session(so);
    // Skipped if there is no preferences service. The quality counter reports what the window
    // actually uses, which matters for -1, where the renderer decides.
    if (auto& prefs = session.engine().services().prefs) prefs->SetInt(kv::kGraphicsQualityPref, static_cast<int>(state.range(1)));
    frontend::WindowOptions options;
    options.vsync = false;
    options.maxFrameRate = 0;
    options.sound = false;
    std::unique_ptr<frontend::Window> window;
    try {
      window = std::make_unique<frontend::Window>(session.engine(), options);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (!session.start()) {
      state.SkipWithError("The level does not start");
      return;
    }
    double worstStart = 0;  // the longest frame of the start sequence (the level's sounds start in it)
    // Up to 60 frames, one second of game time, kept out of the medians but tracked through
    // worstStart.
    for (int i = 0; i < 60 && !session.finished(); ++i) {  // through the start sequence
      window->pollEvents();
      const auto t0 = Clock::now();
      session.frame(1.0 / 60.0);
      window->draw();
      worstStart = std::max(worstStart, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::vector<double> sim, draw;
    std::size_t renderers = 0;
    int redraws = 0;  // frames that drew the still shadow casters again
    double worst = 0;
    // Taken after the start sequence, so the CPU time covers the measured loop and not the
    // loading.
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
      // The loop has to be left by hand: SkipWithError marks the run as failed but does not end
      // the iteration itself.
      if (session.finished()) {
        state.SkipWithError("The level ended before the measurement did");
        break;
      }
      window->pollEvents();
      const auto t0 = Clock::now();
      session.frame(1.0 / 60.0);
      const auto t1 = Clock::now();
      window->draw();
      const auto t2 = Clock::now();
      sim.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      draw.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      // The longest single frame, simulation and drawing together, which the medians would hide.
      worst = std::max(worst, sim.back() + draw.back());
      // The number of draws varies as the car moves, so the largest is kept.
      renderers = std::max(renderers, window->snapshot().draws.size());
      redraws += window->sceneStats().staticShadowsRedrawn ? 1 : 0;
    }
    state.counters["sim_ms"] = median(sim);
    state.counters["draw_ms"] = median(draw);
    state.counters["renderers"] = static_cast<double>(renderers);
    state.counters["drawn"] = window->sceneStats().drawn;
    state.counters["quality"] = static_cast<double>(window->quality());
    state.counters["scale"] = window->sceneStats().renderScale;
    state.counters["still_redraws"] = redraws;
    state.counters["worst_start_ms"] = worstStart;
    state.counters["worst_ms"] = worst;
    // CPU time of every thread of the process a frame (the rasterizer's
    // included): the work done, less swayed than the clock by a busy machine.
    state.counters["cpu_ms"] = (processCpuMs() - cpu0) / static_cast<double>(std::max<std::size_t>(draw.size(), 1));
    state.counters["cores"] = std::thread::hardware_concurrency();
  }
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}
// Two levels times three qualities make six runs; medium quality is left out.
BENCHMARK(BM_GameLevelFrame)
    ->ArgNames({"level", "quality"})
    ->ArgsProduct({{1, 15}, {-1, 0, 2}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

// From nothing to the first frame on screen: the session (profile, boot
// scene), the window (context, fonts, renderer) and one drawn frame. The
// process's own start (loading the executable) comes on top. The font cache
// starts empty: the first start renders the glyphs, the later ones (the
// median) read them back, as every start after a player's first does.
void BM_StartToFirstFrame(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("No display: run under xvfb-run -a -s \"-screen 0 1280x720x24\"");
    return;
  }
  // One directory serves all iterations, so what the first start leaves there, the font cache
  // included, is found by the later ones.
  const auto dataDir = std::filesystem::temp_directory_path() / ("korvath-bench-start-" + std::to_string(getpid()));
  std::vector<double> took;
  for (auto _ : state) {
    // The clock starts before the session exists and is read right after the first draw, so
    // tearing down the window and session is not counted.
    const auto t0 = Clock::now();
    content::SessionOptions so;
    so.dataDir = dataDir.string();
    so.seed = 1;
    so.headless = false;
    so.logLevel = kv::LogLevel::Warning;
    content::GameSession session(so);
    frontend::WindowOptions options;
    options.vsync = false;
    options.maxFrameRate = 0;
    options.sound = false;
    options.fontCacheDir = (dataDir / "font-cache").string();
    try {
      frontend::Window window(session.engine(), options);
      if (!session.start()) {
        state.SkipWithError("The game does not start");
        break;
      }
      window.pollEvents();
      session.frame(1.0 / 60.0);
      window.draw();
      took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
  }
  // Of five starts the median is the third fastest, so the slow first one with its empty font
  // cache does not set the figure.
  state.counters["first_frame_ms"] = median(took);
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

#else

namespace {
// Keeps the benchmark's name in a build without the frontend, so running it gives the reason
// instead of an empty list.
void BM_WindowFrame(benchmark::State& state) {
  state.SkipWithError("bench_frontend was built without the window frontend (KORVATH_HAS_FRONTEND)");
}
BENCHMARK(BM_WindowFrame);
}  // namespace

#endif

// Outside the condition, because both builds need a main function.
BENCHMARK_MAIN();
