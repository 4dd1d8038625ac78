#pragma once
// A recorded attempt and its file. The file holds everything needed to run
// the attempt again through the same simulation: the level, the vehicle, the
// seed of the random source, and per fixed step what the vehicle was given
// (run-length coded), plus the vehicle's pose every 0.1 s for ghosts and for
// playing back a recording from another version.
//
// Layout (little-endian):
//   "KVRP", u16 format version, u32 header length, header,
//   u32 input-run count, runs, u32 pose count, poses, u32 CRC-32 of all before.
// Format 2 adds to the header the time driven, the build the simulation's
// arithmetic came from, and the revive decisions with their steps; format 1
// files are read as they were written (a revive they had is not on them).
// A run is a change mask, the fields that changed, and a varint step count.
// Readers refuse anything malformed, oversized or out of range with one line
// saying what and where; nothing is trusted before the checksum matches.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/services/files.h"
#include "game/state/mconstants.h"
#include "vehicle/vehicle_dynamics.h"

namespace replay {

constexpr std::uint16_t kFormatVersion = 2;
constexpr int kPoseEverySteps = 5;                 // 0.1 s at the 50 Hz fixed step
constexpr std::uint32_t kMaxSteps = 50u * 60 * 60;  // an hour of driving
constexpr std::size_t kMaxFileBytes = 8u * 1024 * 1024;

// The driver's input of one fixed step, as the vehicle consumed it. Values are
// quantized when recorded and the vehicle is given the quantized value, so a
// replay feeds it exactly the same numbers.
struct StepInput {
  std::uint8_t throttle = 0, brake = 0, handbrake = 0;  // 0 … 255 for 0 … 1
  std::int16_t steer = 0;                               // −32767 … 32767 for −1 … 1
  bool nitro = false;
  bool reset = false;   // the vehicle was put back at the reset point before this step
  bool camera = false;  // the camera view was changed before this step
  bool skip = false;    // the level's story was skipped before this step
  bool operator==(const StepInput&) const = default;
};

StepInput quantize(const vehicle::DriveInput& in);
vehicle::DriveInput toDriveInput(const StepInput& s);

struct InputRun {
  StepInput input;
  std::uint32_t steps = 1;
};

struct Pose {
  kv::Vec3 position;
  kv::Quat rotation;
};
// The pose as a file keeps a sample: the position exact, the rotation's
// components to 1/32767.
Pose asStored(const Pose& p);

enum class Outcome : std::uint8_t { Unfinished = 0, Won = 1, Lost = 2 };
const char* toString(Outcome o);

// What decided an attempt that the inputs cannot: the revive offer and the
// player's and the ad's answers, each with the number of steps driven before it.
struct Decision {
  enum class Kind : std::uint8_t {
    ReviveOffered = 1,   // the loss offered a revive (a rewarded ad was loaded)
    ReviveAccepted = 2,  // the dialog was answered yes: its ad started
    Revived = 3,         // the ad was watched: the attempt went on
    ReviveDeclined = 4,  // no revive after all: refused, the ad closed early or not shown
  };
  Kind kind = Kind::ReviveOffered;
  std::uint32_t step = 0;
  bool operator==(const Decision&) const = default;
};

// What the simulation's arithmetic depends on in this build: the compiler,
// the physics library, the floating-point contraction and the architecture. A recording made by
// a build that says otherwise does not rerun step for step here.
const std::string& simulationBuild();

struct ReplayHeader {
  std::string gameVersion;
  GAME_MODES mode = GAME_MODES::LEVEL;
  std::int32_t level = 1;
  bool survival = false;       // a survival mission: the best attempt keeps the most health
  std::int32_t vehicle = 1;    // 1-based
  std::int32_t upgradeLevel = 0;
  std::uint64_t seed = 0;
  float fixedDeltaTime = 0.02f;
  std::int64_t recordedAt = 0;  // seconds since 1970 (UTC)
  // The end of the attempt (when the result screen showed, or when it was left).
  Outcome outcome = Outcome::Unfinished;
  std::int32_t stars = 0;
  float clock = 0;   // the level clock's driving time
  float health = 0;  // the vehicle's health left
  std::uint32_t steps = 0;
  Pose finalPose;    // exact, not quantized
  std::int32_t gold = 0, cash = 0, xp = 0;  // what the attempt paid
  std::vector<float> splits;                // the time driven at each checkpoint passed
  // Seconds driven since the start: the clock, plus what it showed before
  // each revive started it again.
  float driven = 0;
  std::string build;                 // simulationBuild() of the recording; empty in format 1
  std::vector<Decision> decisions;   // in the order they were made
  std::uint16_t format = kFormatVersion;  // the file's format, as read

  bool revived() const;
  // A format 1 recording whose clock went back (a revive it did not record):
  // its inputs cannot rerun it.
  bool unrecordedRevive() const;
};

struct Replay {
  ReplayHeader header;
  std::vector<InputRun> inputs;
  std::vector<Pose> poses;  // one every kPoseEverySteps steps from step 0

  std::uint32_t inputSteps() const;
  // Seconds of driving the poses cover.
  double duration() const { return header.steps * static_cast<double>(header.fixedDeltaTime); }
  // The pose at a time since the first step, interpolated between samples
  // (clamped to the first and last), its rotation a unit quaternion.
  Pose poseAt(double seconds) const;
};

// The checksum that ends a file (CRC-32, the polynomial of zip and PNG).
std::uint32_t crc32(std::string_view bytes);

// What names the drive itself rather than its file: the SHA-256 (64 lowercase
// hex digits) of the level and the pose samples as the file keeps them. Two
// files that differ only in what a rerun does not check (the date, the seed
// of the spectators, a camera change) print the same.
std::string drivePrint(const Replay& replay);

std::string encode(const Replay& replay);
// The CRC-32 (as zip files have it) a file ends with.
std::uint32_t crc32(std::string_view bytes);
// False, with one line in error, when the bytes are not a replay this reader takes.
bool decode(std::string_view bytes, Replay& out, std::string& error);

kv::FileResult writeReplayFile(const std::string& path, const Replay& replay);
kv::FileResult readReplayFile(const std::string& path, Replay& out);

// Appends steps and poses as an attempt goes on: the recorder's per-step work.
class Tape {
 public:
  // Adds the input of the next step, and its pose every kPoseEverySteps steps.
  void step(const StepInput& input, const Pose& pose) {
    if (steps_ % kPoseEverySteps == 0) poses_.push_back(pose);
    if (!runs_.empty() && runs_.back().input == input)
      ++runs_.back().steps;
    else
      runs_.push_back({input, 1});
    ++steps_;
  }
  std::uint32_t steps() const { return steps_; }
  std::vector<InputRun>& runs() { return runs_; }
  std::vector<Pose>& poses() { return poses_; }
  void reserve(std::size_t steps) {
    runs_.reserve(steps / 4);
    poses_.reserve(steps / kPoseEverySteps + 1);
  }

 private:
  std::vector<InputRun> runs_;
  std::vector<Pose> poses_;
  std::uint32_t steps_ = 0;
};

// Reads the inputs of a recording step after step.
class TapeReader {
 public:
  explicit TapeReader(const std::vector<InputRun>& runs) : runs_(&runs) {}
  bool done() const { return run_ >= runs_->size(); }
  // The input of the next step (a parked car once the recording is over).
  StepInput peek() const { return done() ? StepInput{0, 0, 255, 0} : (*runs_)[run_].input; }
  StepInput next() {
    if (done()) return peek();
    const StepInput s = (*runs_)[run_].input;
    if (++used_ >= (*runs_)[run_].steps) ++run_, used_ = 0;
    return s;
  }

 private:
  const std::vector<InputRun>* runs_;
  std::size_t run_ = 0;
  std::uint32_t used_ = 0;
};

}  // namespace replay
