#pragma once
// The --autoplay demo: plays as a new player would. From the boot scene to
// the main menu, play, the career, level 1, the showroom and play; the level
// driven by the autopilot (the --play runner's driving); the result screen
// and its next-level control; back on the level grid with level 2 open.
// Every control is pressed through the UI, as a tap would. Each scene load
// and each screen or popup change is logged. When the grid is back, the
// attempt's JSON line (the --play runner's format) is the result.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/drivers/attempt_result.h"
#include "content/session.h"
#include "game/menus/menu_names.h"

namespace content {

class PlayDriver;

class AutoplayDriver : public SessionDriver {
 public:
  AutoplayDriver();
  ~AutoplayDriver() override;

  void begin(kv::Engine& engine) override;
  void frame(kv::Engine& engine) override;
  bool finished() const override { return finished_; }
  int exitCode() const override { return exitCode_; }
  std::string resultLine() const override { return line_; }

  // The step the demo waits on now ("" once finished).
  std::string step() const;

 private:
  // One step: wait until ready() holds (at most `limit` game seconds), then act().
  struct Step {
    std::string name;
    double limit;
    std::function<bool(kv::Engine&)> ready;
    std::function<void(kv::Engine&)> act;
  };

  void press(kv::Engine& engine, const std::string& path);
  void fail(kv::Engine& engine, const std::string& why);
  void logChanges(kv::Engine& engine);
  void startLevel(kv::Engine& engine);
  bool levelOver(kv::Engine& engine);
  void report(kv::Engine& engine);

  std::vector<Step> steps_;
  std::size_t current_ = 0;
  double stepStarted_ = 0;
  bool finished_ = false;
  int exitCode_ = 0;
  std::string line_;

  // What the log has been told last.
  std::shared_ptr<std::vector<std::string>> loadedScenes_;
  std::optional<MenuNames> lastScreen_;
  std::optional<SubMenuNames> lastPopup_;

  // The level: the --play runner drives; the rewards are counted from here.
  std::unique_ptr<PlayDriver> pilot_;
  Balances before_;  // when the level began
  AttemptResult result_;
};

// The --autoplay branch of makeDriver.
std::unique_ptr<SessionDriver> makeAutoplayDriver(const SessionOptions& options, std::string& error);

}  // namespace content
