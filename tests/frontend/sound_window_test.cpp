// What a player hears, recorded: the window plays a driving scene through
// SDL's disk audio driver, which writes every mixed sample to a file, and
// the test reads the stretches of the file that belong to each moment of the
// drive. The drive runs in real time (the sound device's pace).
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "frontend/window.h"
#include "tests/frontend/display.h"
#include "tests/support/test_world.h"
#include "vehicle/vehicle_audio.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_prefab.h"

namespace frontend {
namespace {

constexpr std::size_t kFrameBytes = 2 * sizeof(float);  // stereo floats, as the mixer asks the device for
constexpr std::size_t kLatencyFrames = 2048;            // two device blocks between a change and its sound

struct Stretch {
  double left = 0, right = 0;  // RMS of each side
  double crossings = 0;        // zero crossings per second, both sides together
  double rms() const { return std::sqrt((left * left + right * right) / 2); }
};

// The fundamental of a stretch of sound, in Hz, between `lowHz` and `highHz`:
// the first lag at which the stretch best repeats itself (the cumulative mean
// normalised difference of the pitch trackers), on the left side taken down
// to a quarter of the rate.
double fundamentalHz(const std::vector<float>& stereo, double lowHz, double highHz) {
  constexpr int kDown = 4;
  constexpr double kRate = 44100.0 / kDown;
  std::vector<double> x;
  for (std::size_t i = 0; i + 2 * kDown <= stereo.size(); i += 2 * kDown) {
    double sum = 0;
    for (int k = 0; k < kDown; ++k) sum += stereo[i + 2 * static_cast<std::size_t>(k)];
    x.push_back(sum / kDown);
  }
  const auto minLag = static_cast<std::size_t>(kRate / highHz), maxLag = static_cast<std::size_t>(kRate / lowHz);
  if (x.size() < 3 * maxLag / 2) return 0;
  const std::size_t n = x.size() - maxLag;
  std::vector<double> d(maxLag + 1, 0.0);
  for (std::size_t lag = 1; lag <= maxLag; ++lag)
    for (std::size_t i = 0; i < n; ++i) d[lag] += (x[i] - x[i + lag]) * (x[i] - x[i + lag]);
  double running = 0, best = 1e9;
  std::size_t bestLag = 0;
  for (std::size_t lag = 1; lag <= maxLag; ++lag) {
    running += d[lag];
    const double m = running > 0 ? d[lag] * static_cast<double>(lag) / running : 1;
    if (lag < minLag) continue;
    if (m < best) best = m, bestLag = lag;
    if (m < 0.2 && lag + 1 <= maxLag) {
      // The bottom of the first dip under the threshold.
      while (lag + 1 <= maxLag && d[lag + 1] < d[lag]) ++lag;
      bestLag = lag;
      break;
    }
  }
  if (bestLag == 0) return 0;
  // Between samples: a parabola through the dip.
  double shift = 0;
  if (bestLag > 1 && bestLag < maxLag) {
    const double a = d[bestLag - 1], b = d[bestLag], c = d[bestLag + 1];
    if (a - 2 * b + c > 0) shift = 0.5 * (a - c) / (a - 2 * b + c);
  }
  return kRate / (static_cast<double>(bestLag) + shift);
}

class SoundWindow : public ::testing::Test {
 protected:
  void open() {
    recording = world.dataDir().file("recording.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    WindowOptions o;
    o.vsync = false;
    o.maxFrameRate = 60;
    o.width = 480;
    o.height = 270;
    o.shadows = false;
    window = std::make_unique<Window>(world.engine(), o);
  }
  std::size_t framesWritten() const {
    struct stat st{};
    return stat(recording.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) / kFrameBytes : 0;
  }
  // Runs real-time frames until `done` (or `maxSeconds` of game time pass).
  void run(double maxSeconds, const std::function<bool()>& done = [] { return false; }) {
    const double until = world->time().time + maxSeconds;
    while (world->time().time < until && !done()) {
      const double dt = window->pollEvents();
      world.engine().frame(dt);
      window->draw();
    }
  }
  // The sound mixed from `from` to `to` (frames written when each was taken),
  // less the device's latency at the start.
  Stretch measure(std::size_t from, std::size_t to) const {
    Stretch s;
    const std::vector<float> samples = recorded(from, to);
    const std::size_t got = samples.size() / 2;
    double l = 0, r = 0;
    int crossings = 0;
    for (std::size_t i = 0; i < got; ++i) {
      l += samples[2 * i] * samples[2 * i];
      r += samples[2 * i + 1] * samples[2 * i + 1];
      if (i > 0 && (samples[2 * i] >= 0) != (samples[2 * i - 2] >= 0)) ++crossings;
    }
    if (got == 0) return s;
    s.left = std::sqrt(l / got);
    s.right = std::sqrt(r / got);
    s.crossings = crossings * 44100.0 / got;
    return s;
  }
  // The stereo samples mixed from `from` to `to`, as `measure` takes them.
  std::vector<float> recorded(std::size_t from, std::size_t to) const {
    from += kLatencyFrames;
    if (to <= from) return {};
    std::vector<float> samples((to - from) * 2);
    std::FILE* f = std::fopen(recording.c_str(), "rb");
    if (!f) return {};
    std::fseek(f, static_cast<long>(from * kFrameBytes), SEEK_SET);
    const std::size_t got = std::fread(samples.data(), kFrameBytes, to - from, f);
    std::fclose(f);
    samples.resize(got * 2);
    return samples;
  }
  // A car on a wide flat ground, heard from a camera beside it, with nothing
  // but its engine to be heard.
  void engineOnly() {
    kv::Engine& e = world.engine();
    auto& ground = e.createObject("Ground");
    ground.layer = kv::layers::Ground;
    ground.transform().setPosition({0, -0.5f, 0});
    ground.AddComponent<kv::BoxCollider>().size = {4000, 1, 4000};
    auto& ear = e.createObject("Ear");
    ear.transform().setPosition({0, 1.5f, 0});
    ear.AddComponent<kv::Camera>().depth = 10;
  }
  // Runs `seconds` and measures what they sounded like.
  Stretch listen(double seconds) {
    const std::size_t from = framesWritten();
    run(seconds);
    return measure(from, framesWritten());
  }

  kv::test::TestWorld world;
  std::string recording;
  std::unique_ptr<Window> window;
};

TEST_F(SoundWindow, EngineSkidOpponentPassAndMuteAsRecorded) {
  KV_NEEDS_DISPLAY();
  open();
  if (!window->hasSound()) GTEST_SKIP() << "SDL has no disk audio driver here";
  window->audio().waitForGeneratedSounds();  // a loop starts once its sound is made
  kv::Engine& e = world.engine();
  auto& ground = e.createObject("Ground");
  ground.layer = kv::layers::Ground;
  ground.transform().setPosition({0, -0.5f, 0});
  ground.AddComponent<kv::BoxCollider>().size = {4000, 1, 4000};
  auto& ear = e.createObject("Ear");
  ear.transform().setPosition({0, 1.5f, 0});  // looking along +z, +x on the right
  ear.AddComponent<kv::Camera>().depth = 10;

  // The player's car, facing away from the road the opponent will take.
  kv::GameObject& player = vehicle::buildVehicle(e, {});
  player.transform().setPositionAndRotation({0, 0.2f, -8}, kv::Quat::euler(0, 180, 0));
  auto* car = player.GetComponent<vehicle::VehicleController>();
  car->canControl = true;
  car->externalControl = true;
  vehicle::VehicleAudio& sound = *player.GetComponentInChildren<vehicle::VehicleAudio>();
  run(0.8);

  {
    SCOPED_TRACE("standing: the engine idles");
    const Stretch idle = listen(0.6);
    EXPECT_GT(idle.rms(), 0.02);
  }
  {
    SCOPED_TRACE("driving: the engine is heard all along and its note follows the engine speed");
    sound.windSource->mute = true;  // the engine alone, for its pitch
    car->input = {1, 0, 0, 0, false};
    struct Window {
      float rpm;
      Stretch heard;
    };
    std::vector<Window> windows;
    for (int i = 0; i < 14; ++i) {
      const std::size_t from = framesWritten();
      run(0.2);
      const float rpm = sound.note().rpm;
      windows.push_back({rpm, measure(from, framesWritten())});
      EXPECT_GT(windows.back().heard.rms(), 0.02) << "window " << i;
    }
    EXPECT_GT(car->speed(), 15);
    // Stretches of a high engine speed cross zero more often than low ones.
    std::sort(windows.begin(), windows.end(), [](const Window& a, const Window& b) { return a.rpm < b.rpm; });
    const Window& low = windows.front();
    const Window& high = windows.back();
    ASSERT_GT(high.rpm, low.rpm + 0.3f);
    EXPECT_GT(high.heard.crossings, low.heard.crossings * 1.3) << "rpm " << low.rpm << " to " << high.rpm;
  }
  {
    SCOPED_TRACE("handbrake turn: the tyres are heard; in the air they are not");
    sound.engineSource->mute = true;
    const Stretch rolling = listen(0.3);
    car->input = {0, 0, -1, 1, false};
    const Stretch turning = listen(0.6);
    EXPECT_GT(turning.rms(), rolling.rms() + 0.02) << "rolling " << rolling.rms() << ", sliding " << turning.rms();
    player.transform().setPosition(player.transform().position() + kv::Vec3{0, 12, 0});
    car->rigidbody()->setVelocity({});
    run(0.25);
    ASSERT_EQ(car->groundedWheels(), 0);
    const Stretch flying = listen(0.8);
    EXPECT_LT(flying.rms(), 0.003) << "nothing but the muted engine and wind";
    run(2);  // lands
    car->input = {0, 0, 0, 1, false};
    run(1);
  }
  {
    SCOPED_TRACE("an opponent passing in front pans from left to right");
    sound.skidSource->mute = true;
    sound.impactSource->mute = true;
    vehicle::VehicleSpec blueprint;
    blueprint.role = vehicle::VehicleRole::Opponent;
    blueprint.opponentEnabled = false;
    kv::GameObject& ai = vehicle::buildVehicle(e, blueprint);
    ai.transform().setPositionAndRotation({-45, 0.2f, 10}, kv::Quat::euler(0, 90, 0));
    auto* theirs = ai.GetComponent<vehicle::VehicleDynamics>();
    theirs->externalControl = true;
    theirs->input = {1, 0, 0, 0, false};
    run(0.1);
    theirs->rigidbody()->setVelocity({20, 0, 0});
    auto x = [&] { return ai.transform().position().x; };
    run(3, [&] { return x() > -30; });
    std::size_t from = framesWritten();
    run(3, [&] { return x() > -8; });
    const Stretch onTheLeft = measure(from, framesWritten());
    run(3, [&] { return x() > 8; });
    from = framesWritten();
    run(3, [&] { return x() > 30; });
    const Stretch onTheRight = measure(from, framesWritten());
    ASSERT_GT(x(), 30) << "it drove past";
    EXPECT_GT(onTheLeft.left, 1.3 * onTheLeft.right) << onTheLeft.left << " / " << onTheLeft.right;
    EXPECT_GT(onTheRight.right, 1.3 * onTheRight.left) << onTheRight.left << " / " << onTheRight.right;
    EXPECT_GT(onTheLeft.rms(), 0.01);
  }
  {
    SCOPED_TRACE("the sound switch off silences everything");
    sound.engineSource->mute = false;
    sound.windSource->mute = false;
    sound.skidSource->mute = false;
    EXPECT_GT(listen(0.3).rms(), 0.02);
    world->audio().masterVolume = 0;
    run(0.1);
    window->audio().playNamed("click", 1);
    EXPECT_LT(listen(0.5).rms(), 1e-5);
  }
}

// The engine note as heard, against the road speed: full throttle from a
// standstill up into top gear, then off the throttle. Each 0.2 s of sound
// within one gear gives its fundamental (the engine loop's firing pulse is
// 45 Hz at pitch 1), printed as the curve.
TEST_F(SoundWindow, EngineNoteRisesInEachGearDropsAtEachShiftAndFallsWhenCoasting) {
  KV_NEEDS_DISPLAY();
  open();
  if (!window->hasSound()) GTEST_SKIP() << "SDL has no disk audio driver here";
  window->audio().waitForGeneratedSounds();
  engineOnly();
  kv::GameObject& player = vehicle::buildVehicle(world.engine(), {});
  player.transform().setPositionAndRotation({0, 0.2f, 0}, kv::Quat::identity());
  auto* car = player.GetComponent<vehicle::VehicleController>();
  car->canControl = true;
  car->externalControl = true;
  vehicle::VehicleAudio& sound = *player.GetComponentInChildren<vehicle::VehicleAudio>();
  for (auto* quiet : {&sound.windSource, &sound.skidSource, &sound.nitroSource, &sound.impactSource})
    (*quiet)->mute = true;
  run(0.8);

  struct Point {
    float speed;
    int gear;
    bool throttle;
    float pitch;  // asked of the engine loop at the end of the stretch
    double hz;    // heard
  };
  std::vector<Point> curve;
  auto listenAt = [&](bool throttle) {
    car->input = {throttle ? 1.0f : 0.0f, 0, 0, 0, false};
    const int gear = sound.note().gear;
    const std::size_t from = framesWritten();
    run(0.2);
    if (sound.note().gear != gear) return;  // a shift within: neither gear's
    curve.push_back({car->speed(), gear, throttle, sound.note().pitch, fundamentalHz(recorded(from, framesWritten()), 20, 150)});
  };
  double topGearSince = -1;
  for (int i = 0; i < 80 && (topGearSince < 0 || world->time().time < topGearSince + 1.5); ++i) {
    listenAt(true);
    if (topGearSince < 0 && sound.note().gear == 5) topGearSince = world->time().time;
  }
  ASSERT_EQ(sound.note().gear, 5) << "never reached top gear";
  for (int i = 0; i < 12; ++i) listenAt(false);

  std::printf("speed m/s  gear  throttle  pitch asked  heard Hz  heard pitch\n");
  for (const Point& p : curve)
    std::printf("%8.1f  %4d  %8s  %11.2f  %8.1f  %11.2f\n", p.speed, p.gear, p.throttle ? "on" : "off", p.pitch, p.hz,
                p.hz / 45);
  // What is heard is the note asked for (the first stretch revs up from idle).
  for (std::size_t i = 1; i < curve.size(); ++i)
    EXPECT_NEAR(curve[i].hz / 45, curve[i].pitch, 0.15 * curve[i].pitch)
        << "heard " << curve[i].hz << " Hz at " << curve[i].speed << " m/s";

  auto loaded = [&](int gear) {
    std::vector<Point> in;
    for (const Point& p : curve)
      if (p.throttle && p.gear == gear) in.push_back(p);
    return in;
  };
  for (int gear = 2; gear <= 5; ++gear) {
    const auto in = loaded(gear);
    ASSERT_GE(in.size(), 3u) << "gear " << gear;
    EXPECT_GT(in.back().hz, in.front().hz * 1.08) << "rises with the speed in gear " << gear;
    EXPECT_LT(in.front().hz, loaded(gear - 1).back().hz * 0.9) << "drops at the shift into gear " << gear;
  }
  std::vector<Point> coasting;
  for (const Point& p : curve)
    if (!p.throttle) coasting.push_back(p);
  ASSERT_GE(coasting.size(), 8u);
  EXPECT_LT(coasting.front().hz, loaded(5).back().hz * 0.92) << "sinks when the throttle is let go";
  EXPECT_LT(coasting.back().hz, coasting.front().hz) << "falls with the speed while coasting";
  EXPECT_LT(coasting.back().speed, coasting.front().speed);
}

}  // namespace
}  // namespace frontend
