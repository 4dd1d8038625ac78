#pragma once
// Small fixtures shared by the service tests: a temporary directory and a
// quiet log whose lines the test can inspect.
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"

namespace kv::test {

class ScratchDir {
 public:
  ScratchDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
      auto p = base / ("korvath-svc-" + std::to_string(rd()) + "-" + std::to_string(i));
      std::error_code ec;
      if (std::filesystem::create_directory(p, ec)) {
        path_ = p.string();
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary directory");
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A log that prints nothing (unless KORVATH_TEST_LOG is set) and captures everything.
struct QuietLog {
  Log log;
  LogCapture lines{log};
  QuietLog() { log.setStderr(std::getenv("KORVATH_TEST_LOG") != nullptr); }
};

}  // namespace kv::test
