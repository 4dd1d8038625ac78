// The car's sound model: the gearbox behind the engine note, and what the
// sources do while the car drives, skids, flies and lands.
#include <gtest/gtest.h>

#include "tests/vehicle/vehicle_fixture.h"
#include "vehicle/vehicle_audio.h"

using namespace kv;
using namespace vehicle;

namespace {

// The search result is dereferenced unchecked, so the object passed in must have a VehicleAudio on
// it or below it.
VehicleAudio& soundOf(GameObject& root) { return *root.GetComponentInChildren<VehicleAudio>(); }

// Sweeps the speed from 0 to top at full throttle, feeding each gear back into gearFor, because
// the answer depends on the gear already engaged.
TEST(EngineNote, ClimbsWithinAGearAndDropsBackOnEachShift) {
  const float top = 30;
  int gear = 1;
  // Below any rpm the sweep gives, so the first sample passes the climbing check.
  float last = -1;
  int shifts = 0;
  // Steps of 0.25 are exact in a float, so the sweep ends on exactly 30, the top speed.
  for (float v = 0; v <= top; v += 0.25f) {
    const int next = gearFor(v, top, gear);
    const float rpm = targetRpm(v, top, next, 1, false);
    if (next == gear) {
      EXPECT_GE(rpm, last) << "the note climbs with the speed in gear " << gear << " at " << v;
    } else {
      // Going up, no gear may be skipped: four single shifts take gear 1 to gear 5.
      EXPECT_EQ(next, gear + 1);
      EXPECT_LT(rpm, last - 0.2f) << "the shift to gear " << next << " drops the note";
      ++shifts;
    }
    gear = next;
    last = rpm;
  }
  EXPECT_EQ(shifts, 4);
  EXPECT_EQ(gear, 5);
  EXPECT_EQ(gearFor(0.5f * top, top, 3), 3) << "held a little past the change point: no hunting";
  // One call may drop several gears: at 3 of 30 m/s, fifth goes straight to first.
  EXPECT_EQ(gearFor(0.1f * top, top, 5), 1) << "slowing right down comes back to first";

  // Standing: idle, the throttle revs it, the nitro more; the pitch follows.
  EXPECT_EQ(targetRpm(0, top, 1, 0, false), 0);
  EXPECT_NEAR(targetRpm(0, top, 1, 1, false), 0.55f, 1e-5f);
  EXPECT_GT(targetRpm(0.7f * top, top, 4, 1, true), targetRpm(0.7f * top, top, 4, 1, false));
  EXPECT_LT(targetRpm(0.7f * top, top, 4, 0, false), targetRpm(0.7f * top, top, 4, 1, false) - 0.1f)
      << "coasting, the note sinks below the loaded one";
  EXPECT_LT(noteFor(1, 0, 0, false).pitch, noteFor(1, 0.5f, 0, false).pitch);
  EXPECT_LT(noteFor(1, 0.5f, 0, false).volume, noteFor(1, 0.5f, 1, false).volume) << "louder on the throttle";
}

TEST(VehicleAudio, EngineRunsWhileTheCarDrivesSkidsOnlyOnTheGroundAndLandingsThump) {
  vehicle::test::Drive d;
  VehicleAudio& sound = soundOf(*d.root);
  ASSERT_TRUE(sound.engineSource);
  EXPECT_TRUE(sound.engineSource->isPlaying()) << "idles standing";
  // The fixture has already let the car settle for a second, so this is the standing pitch to
  // compare with.
  const float idlePitch = sound.engineSource->pitch;
  EXPECT_FALSE(sound.skidSource->isPlaying());
  EXPECT_FALSE(sound.windSource->isPlaying());

  // The fields are throttle, brake, steer, handbrake and nitro; hold() leaves them set after it
  // returns.
  d.hold({1, 0, 0, 0, false}, 3);
  ASSERT_GT(d.speed(), 15.0f);
  EXPECT_TRUE(sound.engineSource->isPlaying());
  EXPECT_GT(sound.engineSource->pitch, idlePitch);
  EXPECT_GT(sound.note().gear, 1);
  EXPECT_TRUE(sound.windSource->isPlaying());
  EXPECT_FALSE(sound.skidSource->isPlaying()) << "rolling straight does not skid";

  d.hold({1, 0, 0, 0, true}, 0.5);
  EXPECT_TRUE(sound.nitroSource->isPlaying());
  d.hold({1, 0, 0, 0, false}, 0.2);
  EXPECT_FALSE(sound.nitroSource->isPlaying());

  // Handbrake turn: the tyres scream.
  bool skidded = false;
  d.car->input = {0, 0, -1, 1, false};
  for (int i = 0; i < 40; ++i) {
    d.w.frames(1);
    // Latched over the 40 frames, as a skid in any one of them is enough.
    skidded = skidded || sound.skidSource->isPlaying();
  }
  EXPECT_TRUE(skidded);

  // Thrown into the air while sliding: silent tyres, then a thump on landing.
  d.root->transform().setPosition(d.position() + Vec3{0, 8, 0});
  // Cleared so that the car drops from rest instead of carrying its slide along.
  d.car->rigidbody()->setVelocity({0, 0, 0});
  d.car->input = {0, 0, -1, 1, false};
  // Six frames are 0.1 s, too short to fall 8 m.
  d.w.frames(6);
  EXPECT_EQ(d.car->groundedWheels(), 0);
  EXPECT_FALSE(sound.skidSource->isPlaying()) << "no tyre noise in the air";
  // Counted in mid-air, so earlier landings don't matter and exactly one more must follow.
  const int landings = sound.landings();
  d.w.seconds(2);
  EXPECT_EQ(sound.landings(), landings + 1);

  d.car->KillEngine();
  d.w.frames(1);
  EXPECT_FALSE(sound.engineSource->isPlaying());
}

TEST(VehicleAudio, OpponentsArePlacedThePlayerIsHeardAsIs) {
  vehicle::test::Drive d;
  VehicleSpec blueprint;
  blueprint.role = VehicleRole::Opponent;
  GameObject& ai = buildVehicle(d.w.engine(), blueprint);
  d.w.frames(2);
  const AudioSource& theirs = *soundOf(ai).engineSource;
  const AudioSource& mine = *soundOf(*d.root).engineSource;
  EXPECT_EQ(theirs.spatialBlend, 1);
  EXPECT_GT(theirs.dopplerLevel, 1) << "a pass is meant to be heard";
  EXPECT_EQ(mine.spatialBlend, 0);
  // The lower number is the more important voice.
  EXPECT_LT(mine.priority, theirs.priority) << "the player's engine keeps its voice first";
  // This reference is empty on opponents, so test it before use.
  EXPECT_FALSE(soundOf(ai).windSource) << "only the player hears the wind";
}

}  // namespace
