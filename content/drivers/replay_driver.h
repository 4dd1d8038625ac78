#pragma once
// The --replay runner: plays a recorded attempt in the level scene. A
// recording of this version is run again from its inputs through the same
// simulation and reported with the same JSON line as --play; headless, the
// run must end as recorded (step, final pose, clock, result, splits, health,
// decisions) and take the recorded pose samples, bit for bit, or it fails. A recording of another version plays its poses
// only, says so, and reports the recorded result.
//
// --verify reruns a recording headless as strictly, but refuses what cannot be
// verified here (another version or build, a revive, no win, free drive) and
// prints one JSON line: {"verified":true, …} with what the rerun computed,
// exit 0, or {"verified":false,"reason":…} (with the file's "version" when
// another version recorded it), exit 1; 2 when the game itself cannot run.
//
// The profile is set up as the recording had it (vehicle, upgrade, level
// open) and never saved: the attempt was paid for when it was played.
// In a window: space pauses, 1 … 5 set the speed (0.25×, 0.5×, 1×, 2×, 4×),
// the camera button and C change the view.
#include <memory>
#include <string>

#include "content/session.h"
#include "content/drivers/attempt_result.h"
#include "game/replay/replay_file.h"

class PlayerDataController;

namespace content {

class ReplayDriver : public SessionDriver {
 public:
  enum class Kind { Watch, Rerun, Verify };
  ReplayDriver(std::string path, bool strict) : ReplayDriver(std::move(path), strict ? Kind::Rerun : Kind::Watch) {}
  ReplayDriver(std::string path, Kind kind) : path_(std::move(path)), strict_(kind != Kind::Watch), verify_(kind == Kind::Verify) {}

  void begin(kv::Engine& engine) override;
  void frame(kv::Engine& engine) override;
  bool finished() const override { return finished_; }
  int exitCode() const override { return exitCode_; }
  std::string resultLine() const override { return line_; }

  bool posesOnly() const { return posesOnly_; }
  float speed() const { return speed_; }
  bool paused() const { return paused_; }

  static constexpr float kSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

 private:
  void fail(kv::Engine& engine, const std::string& why);
  // --verify: the one line of a refusal (exit 1), or of a game that cannot run (exit 2).
  void refuse(kv::Engine& engine, const std::string& why, const std::string& version = {}, int exitCode = 1);
  // --verify: why the recording cannot be verified here ("" when it can be rerun).
  std::string unverifiable(const replay::ReplayHeader& h, std::string& version) const;
  void report(kv::Engine& engine);
  void controls(kv::Engine& engine);

  std::string path_;
  bool strict_;  // headless: a replay that does not reproduce its recording fails
  bool verify_;  // --verify: refuses what cannot be verified, prints the verdict
  std::shared_ptr<replay::Replay> replay_;
  bool posesOnly_ = false;
  bool finished_ = false, reported_ = false;
  double reportedAt_ = 0;
  int exitCode_ = 0;
  std::string line_;
  float speed_ = 1;
  bool paused_ = false;
  kv::Ref<PlayerDataController> store_;
  Balances before_;
};

std::unique_ptr<SessionDriver> makeReplayDriver(const SessionOptions& options, std::string& error);

}  // namespace content
