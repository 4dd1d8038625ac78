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
#include "engine/services/files.h"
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
  std::string record;            // also write the attempt's replay to this file
};

// Parses "career:N", "mega:N" or "free"; false (with the reason) otherwise.
bool parsePlayRequest(const std::string& text, std::optional<int> vehicle, PlayRequest& out, std::string& error);

// A lost attempt that offers the revive takes it: the rewarded ad is started
// and the SDK's viewer decides how it ends (watched: the attempt goes on;
// closed early or not shown: the result screen). The JSON line counts the
// full-screen ads the run showed, up to the moment the runner finishes.
class PlayDriver : public SessionDriver {
 public:
  // ads: when set, the runner plays with the ads: begin() makes the boot
  // scene's ad objects (with these --ads overrides) unless they exist, and
  // an offered revive is taken. A level test leaves it unset.
  explicit PlayDriver(PlayRequest request, std::optional<std::string> ads = std::nullopt)
      : request_(request), ads_(std::move(ads)) {}

  void begin(kv::Engine& engine) override;
  void frame(kv::Engine& engine) override;
  // Seconds the result screen stays up after the outcome is reported.
  static constexpr double kResultSeconds = 2.5;

  bool finished() const override { return finished_; }
  // The outcome was read off the result screen (resultLine() holds it).
  bool reported() const { return reported_; }
  // Once finished, both first wait for the writes of the attempt (the
  // profile's save, the --record replay) and check them: after the frames,
  // so that no frame of the run waits for the disk.
  int exitCode() const override;
  std::string resultLine() const override;

  // Autopilot of the vehicle driven now (nullptr before the start).
  vehicle::Autopilot* autopilot() const;
  int resets() const { return resets_; }
  int revives() const { return revives_; }
  int switches() const { return switches_; }

 private:
  void fail(kv::Engine& engine, const std::string& why);
  void drive(kv::Engine& engine);
  void report(kv::Engine& engine);
  void checkWrites() const;
  bool answerRevive(kv::Engine& engine);

  PlayRequest request_;
  std::optional<std::string> ads_;
  AttemptResult result_;
  int revives_ = 0;
  bool reviveTaken_ = false;  // the dialog now showing has been answered
  bool finished_ = false;
  bool reported_ = false;
  double reportedAt_ = 0;
  mutable int exitCode_ = 0;
  mutable bool checked_ = false;  // checkWrites() has run
  kv::Engine* engine_ = nullptr;  // from begin()
  std::string line_;
  // The --record file's outcome, set on the save queue's writer thread.
  std::shared_ptr<std::optional<kv::FileResult>> recorded_;
  kv::Ref<PlayerDataController> store_;
  Balances before_;  // when the attempt began
  kv::Ref<kv::GameObject> driven_;
  kv::Ref<vehicle::Autopilot> pilot_;
  int resets_ = 0, switches_ = 0;
};

// The --play branch of makeDriver.
std::unique_ptr<SessionDriver> makePlayDriver(const SessionOptions& options, std::string& error);

}  // namespace content
