#pragma once
// Screen captures asked for by the game: each request names a PNG file and
// a size factor. The window writes them after it has drawn the frame; with
// no window attached the requests of a frame are dropped at its end, with a
// log line.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace kv {

struct ScreenCaptureRequest {
  std::string path;
  int superSize = 1;  // the picture is this many times the window's size
};

class ScreenCapture : public EngineSystem {
 public:
  explicit ScreenCapture(Engine& engine) : engine_(engine) {}

  void CaptureScreenshot(const std::string& path, int superSize = 1) {
    pending_.push_back({path, superSize < 1 ? 1 : superSize});
  }
  // The window says it draws and takes the requests.
  void attachDisplay(bool on) { display_ = on; }
  bool displayAttached() const { return display_; }
  std::vector<ScreenCaptureRequest> take() { return std::exchange(pending_, {}); }
  const std::vector<ScreenCaptureRequest>& pending() const { return pending_; }

  void endOfFrame() override {
    if (display_ || pending_.empty()) return;
    for (const auto& r : pending_) engine_.log().info("Screen capture skipped (no window): " + r.path);
    pending_.clear();
  }

 private:
  Engine& engine_;
  std::vector<ScreenCaptureRequest> pending_;
  bool display_ = false;
};

}  // namespace kv
