#pragma once
// The sound of a car, on a "Sound" child of its root: the engine note, the
// nitro loop, the tyres' skid, the wind and the knocks (landings, crashes,
// scrapes). Every source's clip is named for a generated sound, so the car
// needs no audio files.
//
// The engine note follows a simple five-speed gearbox: within a gear the
// engine speed climbs with the road speed and drops back when the next gear
// takes over (with a short dip in loudness when pulling through it); off the
// throttle it sinks below the loaded note and falls with the road speed,
// coming down through the gears; standing, it idles and the throttle revs it;
// the nitro revs it higher and plays its own loop. The skid follows the
// wheels' slip as the skidmarks read it (forward slip over 0.5 or sideways
// slip over 0.25 while moving), on grounded wheels only. The player's car is heard as is; an
// opponent's sounds are placed at it (distance, pan, Doppler).
#include <array>

#include "engine/audio/audio.h"
#include "vehicle/vehicle_dynamics.h"

namespace vehicle {

// The gearbox: each gear's top speed as a share of the car's top speed.
inline constexpr std::array<float, 5> kGearTops{0.2f, 0.38f, 0.56f, 0.76f, 1.0f};
// Share of the rev range the note sinks by off the throttle.
inline constexpr float kOverrunDrop = 0.12f;
// Pitch of the engine loop at idle and at the limiter.
inline constexpr float kIdlePitch = 0.6f, kLimiterPitch = 2.2f;

struct EngineNote {
  int gear = 1;       // 1 … 5
  float rpm = 0;      // 0 idle … 1 the limiter
  float pitch = 1;    // of the engine loop
  float volume = 0;
};

// The gear for a road speed (m/s, either direction), holding the current
// one a little past its change points so it does not hunt.
int gearFor(float speed, float topSpeed, int current);
// The engine speed the car asks for: road speed within the gear, at least
// what the throttle revs a standing or slipping car to; the nitro adds more.
float targetRpm(float speed, float topSpeed, int gear, float throttle, bool nitro);
// Pitch and loudness of the engine loop for an engine speed and throttle.
EngineNote noteFor(int gear, float rpm, float throttle, bool nitro);

// How hard the tyres skid, 0 … 1: the loudest grounded wheel, by the same
// slip rule as the skidmarks.
float skidAmount(const VehicleDynamics& car);

class VehicleAudio : public kv::Component {
 public:
  // Placed sounds (opponents) or heard as is (the player).
  bool placed = false;

  kv::Ref<kv::AudioSource> engineSource, nitroSource, skidSource, windSource, impactSource;

  float idleVolume = 0.35f;
  float rpmRiseSpeed = 2.2f;  // share of the rev range per second, up
  float rpmFallSpeed = 3.0f;  // and down (a gear change drops it at once)
  float shiftDipSeconds = 0.1f;  // the engine quietens this long on an upshift under throttle
  float landingSpeed = 3;     // m/s downwards: slower touchdowns make no thump
  float scrapeSpeedChange = 2.5f;  // m/s of sideways or forward velocity change in a step

  const EngineNote& note() const { return note_; }
  float skid() const { return skid_; }
  int landings() const { return landings_; }
  int scrapes() const { return scrapes_; }
  int crashes() const { return crashes_; }

  // A hard hit (the impact that damages the car): a crash by its strength
  // (m/s of velocity change).
  void PlayCrash(float strength);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;

 private:
  void knock(const std::shared_ptr<kv::AudioClip>& clip, float volume);
  VehicleDynamics* car_ = nullptr;
  std::shared_ptr<kv::AudioClip> landingClip_, crashClip_, scrapeClip_;
  EngineNote note_;
  float rpm_ = 0;
  float shiftDip_ = 0;
  float skid_ = 0;
  float airTime_ = 0, fallSpeed_ = 0;
  kv::Vec3 lastVelocity_{}, lastPosition_{};
  bool primed_ = false;
  double lastScrape_ = -1e9;
  int landings_ = 0, scrapes_ = 0, crashes_ = 0;
};

// Adds the Sound child with its sources and a VehicleAudio to a car's root.
VehicleAudio& addVehicleAudio(kv::Engine& engine, kv::GameObject& root, bool placed);

}  // namespace vehicle
