#include "vehicle/vehicle_audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "vehicle/vehicle_controller.h"

using namespace kv;

namespace vehicle {

namespace {

constexpr int kGears = static_cast<int>(kGearTops.size());

std::shared_ptr<AudioClip> named(const char* name) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  return c;
}

void playIf(AudioSource* s, bool on) {
  if (!s) return;
  if (on && !s->isPlaying()) s->Play();
  if (!on && s->isPlaying()) s->Stop();
}

}  // namespace

int gearFor(float speed, float topSpeed, int current) {
  const float share = std::fabs(speed) / std::max(topSpeed, 1.0f);
  // The loops can move several gears in one call. The 0.9 factor sets the gap between shifting up
  // and down: at a top speed of 50 m/s, first gear ends above 10 m/s and returns below 9.
  int g = std::clamp(current, 1, kGears);
  while (g < kGears && share > kGearTops[static_cast<std::size_t>(g - 1)]) ++g;
  while (g > 1 && share < 0.9f * kGearTops[static_cast<std::size_t>(g - 2)]) --g;
  return g;
}

float targetRpm(float speed, float topSpeed, int gear, float throttle, bool nitro) {
  const float share = std::fabs(speed) / std::max(topSpeed, 1.0f);
  const float top = kGearTops[static_cast<std::size_t>(std::clamp(gear, 1, kGears) - 1)];
  const float pedal = clamp01(throttle);
  float rpm = std::min(1.0f, share / top);
  // Off the throttle the engine is pushed by the car instead of pulling it:
  // its note sinks below the loaded one.
  rpm = std::max(0.0f, rpm - kOverrunDrop * (1 - pedal));
  // A standing or crawling car revs on the throttle (the clutch slips).
  rpm = std::max(rpm, 0.55f * pedal);
  if (nitro) rpm = std::min(1.0f, rpm + 0.15f);
  return rpm;
}

EngineNote noteFor(int gear, float rpm, float throttle, bool nitro) {
  EngineNote n;
  n.gear = gear;
  n.rpm = clamp01(rpm);
  // Even steps of engine speed are even steps of pitch (as heard), from idle
  // to the limiter a little under two octaves.
  n.pitch = kIdlePitch * std::pow(kLimiterPitch / kIdlePitch, n.rpm) * (nitro ? 1.05f : 1.0f);
  n.volume = std::min(1.0f, 0.35f + 0.35f * clamp01(throttle) + 0.25f * n.rpm);
  return n;
}

float skidAmount(const VehicleDynamics& car) {
  const Rigidbody* rb = car.rigidbody();
  // At 1 m/s or less there is no skid sound, even if the wheels spin.
  if (!rb || rb->velocity().length() <= 1.0f) return 0;
  float amount = 0;
  for (const auto& w : car.wheels) {
    const WheelCollider* wc = w.getIfAlive();
    WheelHit hit;
    if (!wc || !wc->GetGroundHit(hit)) continue;  // in the air: no tyre noise
    const float forward = std::fabs(hit.forwardSlip), sideways = std::fabs(hit.sidewaysSlip);
    // Forward slip 1.0 with sideways slip 0.4 gives 0.4 + 0.2 = 0.6. Wheels are not summed; the
    // largest value wins.
    if (forward > 0.5f || sideways > 0.25f) amount = std::max(amount, std::min(1.0f, forward / 2.5f + sideways * 0.5f));
  }
  return amount;
}

void VehicleAudio::Awake() {
  // This component sits on a child object, so the car is looked up through the parents.
  car_ = gameObject().GetComponentInParent<VehicleDynamics>();
  landingClip_ = named("landing");
  crashClip_ = named("crash");
  scrapeClip_ = named("scrape");
}

void VehicleAudio::knock(const std::shared_ptr<AudioClip>& clip, float volume) {
  if (auto* s = impactSource.getIfAlive()) s->PlayOneShot(clip, clamp01(volume));
}

void VehicleAudio::PlayCrash(float strength) {
  ++crashes_;
  // Strengths up to 14 play at 0.55, 20 plays at 0.85, and from 23 the volume is full.
  knock(crashClip_, 0.55f + std::max(0.0f, strength - 14) / 20);
}

void VehicleAudio::FixedUpdate() {
  if (!car_ || !car_->rigidbody()) return;
  const Rigidbody& rb = *car_->rigidbody();
  const float dt = engine().time().deltaTime;
  const Vec3 v = rb.velocity(), at = rb.transform().position();
  const bool handled = VehicleController::isResetting || rb.isKinematic();

  // Landings: a thump by how fast the car came down after some time in the air.
  if (car_->groundedWheels() == 0) {
    airTime_ += dt;
    // Stored while airborne, because the contact may already have slowed the fall by the step in
    // which a wheel reports ground.
    fallSpeed_ = std::max(0.0f, -v.y);
  } else {
    // At the default landingSpeed of 3, a fall of 6 m/s plays at 0.25 + 3 / 12 = 0.5. Hops of a
    // quarter second or less stay silent.
    if (airTime_ > 0.25f && fallSpeed_ > landingSpeed && !handled) {
      ++landings_;
      knock(landingClip_, 0.25f + (fallSpeed_ - landingSpeed) / 12);
    }
    airTime_ = 0;
  }

  // Scrapes: a knock along the ground, short of a crash. A reset or a
  // teleport moves the car by hand and is none.
  if (primed_ && !handled) {
    Vec3 change = v - lastVelocity_;
    // Vertical change is dropped so that bumps and landings do not count as scrapes.
    change.y = 0;
    const float moved = (at - lastPosition_).length();
    // Allows twice the distance both speeds could cover, plus a metre: at a steady 20 m/s and a
    // 0.02 s step, a move over 2.6 m is a teleport.
    const bool teleported = moved > (lastVelocity_.length() + v.length()) * dt * 2 + 1;
    const double now = engine().time().time;
    const float size = change.length();
    if (!teleported && size > scrapeSpeedChange && size < 12 && lastVelocity_.length() > 4 && now - lastScrape_ > 0.3) {
      lastScrape_ = now;
      ++scrapes_;
      knock(scrapeClip_, 0.25f + size / 10);
    }
  }
  // After a handled step the next free one only records velocity and position, so the jump out of
  // a reset is not compared.
  primed_ = !handled;
  lastVelocity_ = v;
  lastPosition_ = at;
}

void VehicleAudio::Update() {
  if (!car_) return;
  const float dt = engine().time().deltaTime;
  const float speed = car_->speed();
  const float top = std::max(car_->tuning.topSpeed, 1.0f);
  const bool nitro = car_->nitroActive();
  const float throttle = car_->throttleInput();

  // Engine: a gear change sets the new gear's engine speed at once.
  if (AudioSource* s = engineSource.getIfAlive()) {
    const bool running = car_->engineRunning();
    playIf(s, running);
    const int gear = gearFor(speed, top, note_.gear);
    const float target = targetRpm(speed, top, gear, throttle, nitro);
    if (gear != note_.gear) {
      rpm_ = target;
      // Pulling through an upshift the drive lets go for a moment: a short dip.
      if (gear > note_.gear && throttle > 0.5f) shiftDip_ = shiftDipSeconds;
    }
    rpm_ = target > rpm_ ? std::min(target, rpm_ + rpmRiseSpeed * dt) : std::max(target, rpm_ - rpmFallSpeed * dt);
    note_ = noteFor(gear, rpm_, throttle, nitro);
    note_.volume = std::min(1.0f, note_.volume - 0.35f + idleVolume);
    if (shiftDip_ > 0) {
      note_.volume *= 0.45f;
      shiftDip_ -= dt;
    }
    s->pitch = note_.pitch;
    s->volume = note_.volume;
  }
  if (AudioSource* s = nitroSource.getIfAlive()) {
    playIf(s, nitro);
    s->volume = 0.55f;
  }

  // Tyres: up at once, down over a tenth of a second.
  const float skid = skidAmount(*car_);
  skid_ = skid >= skid_ ? skid : std::max(skid, skid_ - dt / 0.1f);
  if (AudioSource* s = skidSource.getIfAlive()) {
    playIf(s, skid_ > 0.02f);
    s->volume = 0.25f + 0.6f * skid_;
    s->pitch = 0.9f + 0.2f * skid_;
  }

  // Wind grows with the speed.
  if (AudioSource* s = windSource.getIfAlive()) {
    const float rush = clamp01((std::fabs(speed) - 6) / 36);
    playIf(s, rush > 0.01f);
    s->volume = 0.6f * std::pow(rush, 1.3f);
    s->pitch = 0.8f + 0.5f * rush;
  }
}

VehicleAudio& addVehicleAudio(Engine& e, GameObject& root, bool placed) {
  auto& sound = e.createObject("Sound", &root);
  sound.layer = root.layer;
  auto& audio = sound.AddComponent<VehicleAudio>();
  audio.placed = placed;
  auto source = [&](const char* name, bool loop, int priority, float dopplerLevel) {
    auto& go = e.createObject(name, &sound);
    go.layer = root.layer;
    auto& s = go.AddComponent<AudioSource>();
    s.loop = loop;
    if (loop) s.clip = named(name);  // the knocks play one-shots of their own
    // The player's own car comes first; its engine most of all.
    s.priority = placed ? priority + 64 : priority;
    if (placed) {
      s.spatialBlend = 1;
      s.minDistance = 6;
      s.maxDistance = 300;
      s.dopplerLevel = dopplerLevel;
    }
    return Ref<AudioSource>(s);
  };
  audio.engineSource = source("engine", true, 24, 1.6f);
  audio.nitroSource = source("nitro", true, 48, 1);
  audio.skidSource = source("skid", true, 56, 1);
  // Placed cars get no wind source; the reference stays empty and Update skips it.
  if (!placed) audio.windSource = source("wind", true, 120, 0);
  audio.impactSource = source("impact", false, 40, 0);
  return audio;
}

}  // namespace vehicle
