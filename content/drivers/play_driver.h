#pragma once
// The --play runner: enters the level scene directly with a mode, level and
// vehicle, lets the autopilot drive the course's racing line (tapping the
// reset prompt after a fall), and once the result screen is up reports the
// outcome as one JSON line with the rewards paid.
#include <memory>
#include <optional>
#include <string>

#include "content/drivers/attempt_result.h"
#include "content/session.h"
#include "game/state/mconstants.h"

class PlayerDataController;

namespace vehicle {
class Autopilot;
}

namespace content {

struct PlayRequest {
  GAME_MODES mode = GAME_MODES::LEVEL;
  int level = 1;                 // unused for free drive
  std::optional<int> vehicle;    // 1-based; unset: the profile's choice
  bool unlock = false;           // open the level (and those below) when the profile has it locked
};

// Parses "career:N", "mega:N" or "free"; false (with the reason) otherwise.
bool parsePlayRequest(const std::string& text, std::optional<int> vehicle, PlayRequest& out, std::string& error);

class PlayDriver : public SessionDriver {
 public:
  explicit PlayDriver(PlayRequest request) : request_(request) {}

  void begin(kv::Engine& engine) override;
  void frame(kv::Engine& engine) override;
  // Seconds the result screen stays up after the outcome is reported.
  static constexpr double kResultSeconds = 2.5;

  bool finished() const override { return finished_; }
  // The outcome was read off the result screen (resultLine() holds it).
  bool reported() const { return reported_; }
  int exitCode() const override { return exitCode_; }
  std::string resultLine() const override { return line_; }

  // Autopilot of the vehicle driven now (nullptr before the start).
  vehicle::Autopilot* autopilot() const;
  int resets() const { return resets_; }
  int switches() const { return switches_; }

 private:
  void fail(kv::Engine& engine, const std::string& why);
  void drive(kv::Engine& engine);
  void report(kv::Engine& engine);

  PlayRequest request_;
  bool finished_ = false;
  bool reported_ = false;
  double reportedAt_ = 0;
  int exitCode_ = 0;
  std::string line_;
  kv::Ref<PlayerDataController> store_;
  Balances before_;  // when the attempt began
  kv::Ref<kv::GameObject> driven_;
  kv::Ref<vehicle::Autopilot> pilot_;
  int resets_ = 0, switches_ = 0;
};

// The --play branch of makeDriver.
std::unique_ptr<SessionDriver> makePlayDriver(const SessionOptions& options, std::string& error);

}  // namespace content
