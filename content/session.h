#pragma once
// One run of the game, shared by the headless runner and the window: the
// services, the engine with every scene registered, the first scene, and the
// drivers that play a level (--play) or the whole demo (--autoplay).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/state/player_data.h"
#include "engine/services/throwaway_dir.h"

namespace content {

struct SessionOptions {
  std::string dataDir;
  std::string contentDir;  // the designer data's folder (see content_dir.h); empty: the build's own
  std::string analyticsCollector;  // empty: KORVATH_ANALYTICS_COLLECTOR, else none
  std::string worldBoard;  // empty: KORVATH_WORLD_BOARD, else the collector's origin, else none
  std::optional<std::uint64_t> seed;
  bool headless = true;
  kv::LogLevel logLevel = kv::LogLevel::Info;
  bool logToStderr = true;
  std::string scene;   // first scene; empty: build index 0
  std::string play;    // "career:N", "mega:N", "free"
  std::optional<int> vehicle;
  bool unlock = false;  // --play may open a locked level
  std::string record;   // --play: also write the attempt's replay here
  std::string replay;   // a replay file to play back
  bool verify = false;  // headless: verify the replay (see replay_driver.h) instead of playing it back
  bool autoplay = false;
  std::string ads;     // --ads overrides of content/data/ads.json: "key=value,..."
};

// Drives a session towards an outcome (a level played, the demo finished).
class SessionDriver {
 public:
  virtual ~SessionDriver() = default;
  virtual void begin(kv::Engine& engine) = 0;
  virtual void frame(kv::Engine& engine) = 0;  // after each engine frame
  virtual bool finished() const = 0;
  virtual int exitCode() const = 0;
  virtual std::string resultLine() const = 0;  // printed on stdout when finished
};

class GameSession {
 public:
  // Throws std::runtime_error (one line, naming the directory) when the data
  // directory cannot be chosen or made.
  explicit GameSession(const SessionOptions& options);
  ~GameSession();

  kv::Engine& engine() { return *engine_; }
  kv::Log& log() { return log_; }

  // Registers the scenes and enters the first one. Returns false (with the
  // reason logged and kept in startError()) when the content cannot be loaded
  // or the scene is unknown.
  bool start();
  const std::string& startError() const { return startError_; }
  void frame(double realDeltaSeconds);
  bool finished() const;
  int exitCode() const;
  std::string resultLine() const;
  bool hasDriver() const { return static_cast<bool>(driver_); }

 private:
  SessionOptions options_;
  // A replay runs on a data directory of its own: it writes nothing of the
  // player's and needs no lock (the game may be open on that directory).
  std::unique_ptr<kv::ThrowawayDataDir> replayDir_;
  kv::Log log_;
  std::unique_ptr<kv::Engine> engine_;
  std::unique_ptr<SessionDriver> driver_;
  // A replay chosen in the menus plays as --replay does in the window, with
  // no ads; when it is done the menus come back with the profile as it was.
  void watchChosenReplay();
  bool watching_ = false;
  // The player's profile while a chosen attempt plays back over it.
  std::optional<PlayerDataSerializeable> profileBeforeWatch_;
  bool failed_ = false;
  std::string startError_;
};

// Makes the driver the options ask for (nullptr when none); set by the
// content that provides the drivers.
std::unique_ptr<SessionDriver> makeDriver(const SessionOptions& options, std::string& error);

}  // namespace content
