#pragma once
// A world board on 127.0.0.1 for the game's tests, answering GET /board/top
// and GET /board/ghosts/<id> as the board service does, from lists and ghost
// files a test gives it. Any answer can be swapped for a status or a body of
// the test's choosing, and every request is recorded.
#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace menutest {

class BoardPeer {
 public:
  struct Row {
    std::string name;
    double time = 0;
    std::string date, id, installation;
  };

  BoardPeer() {
    primeServerLibrary();
    server_.Get("/board/top", [this](const httplib::Request& req, httplib::Response& res) { top(req, res); });
    server_.Get(R"(/board/ghosts/([0-9a-f]{64}))", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      asked_.push_back(req.path);
      const auto it = ghosts_.find(req.matches[1]);
      if (ghostStatus_ != 200 || it == ghosts_.end()) {
        res.status = ghostStatus_ != 200 ? ghostStatus_ : 404;
        res.set_content(R"({"error":"unknown ghost"})", "application/json");
        return;
      }
      res.set_content(it->second, "application/octet-stream");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    listener_ = std::thread([this] { server_.listen_after_bind(); });
    for (int i = 0; i < 5000 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~BoardPeer() {
    server_.stop();
    listener_.join();
  }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  void setRows(const std::string& mode, int level, std::vector<Row> rows) {
    std::lock_guard lock(mutex_);
    rows_[{mode, level}] = std::move(rows);
  }
  void addGhost(const std::string& id, std::string bytes) {
    std::lock_guard lock(mutex_);
    ghosts_[id] = std::move(bytes);
  }
  // The top list's answer instead: a status with an error, or a body of its own.
  void answerTop(int status, std::string body = "") {
    std::lock_guard lock(mutex_);
    topStatus_ = status;
    topBody_ = std::move(body);
  }
  void answerGhosts(int status) {
    std::lock_guard lock(mutex_);
    ghostStatus_ = status;
  }
  // Paths (with their queries) asked so far.
  std::vector<std::string> asked() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  // The server library sets up function-local statics on its first request,
  // outside the thread sanitizer's view: one request served first sets them
  // up before any test runs requests in parallel.
  static void primeServerLibrary() {
    httplib::Server primer;
    const int port = primer.bind_to_any_port("127.0.0.1");
    if (port <= 0) return;
    std::thread listener([&] { primer.listen_after_bind(); });
    for (int i = 0; i < 5000 && !primer.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    httplib::Client("127.0.0.1", port).Get("/");
    primer.stop();
    listener.join();
  }

  void top(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex_);
    std::string asked = req.path + "?";
    for (const auto& [k, v] : req.params) asked += k + "=" + v + "&";
    asked_.push_back(asked);
    if (topStatus_ != 200 || !topBody_.empty()) {
      res.status = topStatus_;
      res.set_content(topBody_.empty() ? R"({"error":"the board is busy"})" : topBody_, "application/json");
      if (topStatus_ == 503) res.set_header("Retry-After", "5");
      return;
    }
    const std::string mode = req.get_param_value("mode");
    const int level = std::atoi(req.get_param_value("level").c_str());
    const std::string installation = req.get_param_value("installation");
    nlohmann::json entries = nlohmann::json::array();
    const auto it = rows_.find({mode, level});
    if (it != rows_.end())
      for (std::size_t i = 0; i < it->second.size(); ++i) {
        const Row& r = it->second[i];
        entries.push_back({{"rank", i + 1}, {"name", r.name}, {"time", r.time}, {"health", 0.0}, {"date", r.date},
                           {"id", r.id}, {"mine", !installation.empty() && installation == r.installation}});
      }
    res.set_content(nlohmann::json{{"mode", mode}, {"level", level}, {"entries", entries}}.dump(), "application/json");
  }

  httplib::Server server_;
  int port_ = 0;
  std::thread listener_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, int>, std::vector<Row>> rows_;
  std::map<std::string, std::string> ghosts_;
  int topStatus_ = 200, ghostStatus_ = 200;
  std::string topBody_;
  std::vector<std::string> asked_;
};

}  // namespace menutest
