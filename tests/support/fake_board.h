#pragma once
// A world board on 127.0.0.1 for the game's uploads to talk to: it records
// each upload and answers as the board does (200 with an acceptance unless
// other replies are queued).
#include <httplib.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kv::test {

struct Posted {
  std::string installation, name;
  bool hasName = false;
  std::string body, contentType;
  std::chrono::steady_clock::time_point at;
};

struct Reply {
  int status = 200;
  std::string body;
  std::string retryAfter;  // empty: no header
};

// A board: records each upload and answers 200 with an acceptance, or the
// replies queued with answerNext() first.
class Board {
 public:
  Board() {
    server_.Post("/board/attempts", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      posted_.push_back({req.get_param_value("installation"), req.get_param_value("name"), req.has_param("name"),
                         req.body, req.get_header_value("Content-Type"), std::chrono::steady_clock::now()});
      Reply r{200, R"({"accepted":true,"id":"ab","mode":"career","level":3,"time":12.5,"rank":1,"best":true})", ""};
      if (!replies_.empty()) {
        r = replies_.front();
        replies_.pop_front();
      }
      res.status = r.status;
      if (!r.retryAfter.empty()) res.set_header("Retry-After", r.retryAfter);
      res.set_content(r.body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the board cannot listen");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Board() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void answerNext(Reply r) {
    std::lock_guard lock(mutex_);
    replies_.push_back(std::move(r));
  }
  std::vector<Posted> posted() const {
    std::lock_guard lock(mutex_);
    return posted_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<Posted> posted_;
};

}  // namespace kv::test
