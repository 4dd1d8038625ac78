#pragma once
// A test world: an engine on the virtual clock with a temporary data
// directory, log capture and helpers to step frames.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kv::test {

// A fresh directory under the system's temporary folder, removed at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

class TestWorld {
 public:
  explicit TestWorld(std::uint64_t seed = 1234, bool backgroundSaves = false);
  ~TestWorld();

  Engine& engine() { return *engine_; }
  Engine* operator->() { return engine_.get(); }
  Log& log() { return log_; }
  LogCapture& logs() { return *capture_; }
  const TempDir& dataDir() const { return dir_; }

  void frames(int n) { engine_->runFrames(n, kFrame); }
  void seconds(double s) { engine_->runFor(s, kFrame); }
  bool until(const std::function<bool()>& pred, double maxSeconds) {
    return engine_->runUntil(pred, maxSeconds, kFrame);
  }
  static constexpr double kFrame = 1.0 / 60.0;

 private:
  TempDir dir_;
  Log log_;
  std::unique_ptr<LogCapture> capture_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace kv::test
