// Fuzzes the replay reader. The input's last four bytes are replaced by the
// checksum of the rest, so mutations reach the reader's checks behind it.
// Besides crashes and sanitizer reports it checks that:
//  - a refusal says why;
//  - a replay the reader accepts is whole: its inputs cover its steps and its
//    poses are finite;
//  - what it was read as writes to bytes that read back and write to the same
//    bytes again.
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_target.h"
#include "game/replay/replay_file.h"

namespace {

using fuzz::require;

std::string withChecksum(std::string bytes) {
  if (bytes.size() < 4) return bytes;
  const std::uint32_t crc = replay::crc32(std::string_view(bytes).substr(0, bytes.size() - 4));
  for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<char>(crc >> (8 * i));
  return bytes;
}

bool finite(const replay::Pose& p) {
  return std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z) &&
         std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z) &&
         std::isfinite(p.rotation.w);
}

replay::Replay attempt(std::uint32_t steps, bool won) {
  replay::Replay r;
  r.header.gameVersion = "1.0.0";
  r.header.level = 7;
  r.header.vehicle = 2;
  r.header.upgradeLevel = 3;
  r.header.seed = 0x1234'5678'9abc'def0u;
  r.header.outcome = won ? replay::Outcome::Won : replay::Outcome::Lost;
  r.header.stars = won ? 2 : 0;
  r.header.clock = steps * 0.02f;
  r.header.health = won ? 0.75f : 0.0f;
  r.header.steps = steps;
  r.header.finalPose = {{12.5f, 3.0f, -40.0f}, kv::Quat::angleAxis(30, {0, 1, 0})};
  r.header.gold = 20, r.header.cash = 350, r.header.xp = 15;
  if (won) r.header.splits = {4.5f, 9.25f, 15.0f};
  replay::Tape tape;
  for (std::uint32_t i = 0; i < steps; ++i) {
    replay::StepInput in;
    in.throttle = i < steps / 2 ? 255 : 128;
    in.steer = static_cast<std::int16_t>((static_cast<int>(i / 7) % 9 - 4) * 8000);
    in.nitro = i % 50 > 40;
    in.reset = i == steps / 3;
    in.camera = i == 10;
    const float t = static_cast<float>(i);
    tape.step(in, {{t * 0.3f, 1.0f + std::sin(t * 0.1f), -t}, kv::Quat::angleAxis(t, {0, 1, 0})});
  }
  r.inputs = tape.runs();
  r.poses = tape.poses();
  return r;
}

}  // namespace

// Attempts of a few lengths: empty, one step, short and a minute's worth.
std::vector<fuzz::Seed> fuzz::seeds() {
  replay::Replay empty;
  replay::Replay free = attempt(1, false);
  free.header.mode = GAME_MODES::FREE;
  return {{"replay-empty", replay::encode(empty)},
          {"replay-one-step", replay::encode(free)},
          {"replay-short-lost", replay::encode(attempt(120, false))},
          {"replay-minute-won", replay::encode(attempt(3000, true))}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = withChecksum(std::string(reinterpret_cast<const char*>(data), size));
  replay::Replay read;
  std::string error;
  if (!replay::decode(bytes, read, error)) {
    require(!error.empty());
    return 0;
  }
  require(read.inputSteps() == read.header.steps);
  require(finite(read.header.finalPose));
  for (const replay::Pose& p : read.poses) require(finite(p));
  require(finite(read.poseAt(read.duration() / 2)));

  const std::string once = replay::encode(read);
  replay::Replay again;
  require(replay::decode(once, again, error));
  require(replay::encode(again) == once);
  return 0;
}
