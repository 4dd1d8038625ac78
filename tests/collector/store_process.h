#pragma once
// ClickHouse servers and collectors for the tests: each server runs on free
// loopback ports in a temporary folder of its own, from the project's
// config template, and is stopped (SIGTERM) when the object goes.
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_collector {

// The project's source folder (the tests' KORVATH_TEST_SRC).
std::string sourceDir();
// True when clickhouse-server can be run here.
bool haveClickHouse();
// A free loopback port (bound once and released).
int freePort();
// A new empty folder under the system's temporary folder.
std::string tempDir(const std::string& tag);

// A temporary folder removed with everything in it when the object goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& tag) : path_(tempDir(tag)) {}
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

class ClickHouseServer {
 public:
  // remoteServers: the XML inside <remote_servers> (clusters), or "".
  explicit ClickHouseServer(std::string dir, std::string remoteServers = "");
  ~ClickHouseServer();
  ClickHouseServer(const ClickHouseServer&) = delete;
  ClickHouseServer& operator=(const ClickHouseServer&) = delete;

  // Rewrites the config with these clusters (before start).
  void setRemoteServers(const std::string& remoteServers);
  // Starts it and waits until it answers (throws when it does not within 60 s).
  void start();
  // SIGTERM and wait; kill() is SIGKILL.
  void stop();
  void kill();
  bool running() const { return pid_ > 0; }
  int httpPort() const { return httpPort_; }
  pid_t pid() const { return pid_; }
  int tcpPort() const { return tcpPort_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(httpPort_); }
  // Runs a query; returns the answer's body (throws on a failed query).
  std::string query(const std::string& sql) const;

 private:
  std::string dir_, remoteServers_;
  int httpPort_ = 0, tcpPort_ = 0;
  pid_t pid_ = -1;
  bool answered_ = false;  // it has been up: its address is known, so it keeps it
};

// One shard of a cluster: `<shard><replica><host>..</host><port>..</port></replica></shard>`.
std::string shardXml(int tcpPort);

// The korvath-collector program, started with these options (--port 0 and
// the store's address are added by the caller); waits for its
// `collector: URL` line.
class CollectorProcess {
 public:
  CollectorProcess(std::vector<std::string> args, std::string logFile);
  ~CollectorProcess();
  CollectorProcess(const CollectorProcess&) = delete;
  CollectorProcess& operator=(const CollectorProcess&) = delete;
  // Throws when it exits or does not announce itself within `seconds`.
  void start(double seconds = 60);
  void stop();  // SIGTERM, and wait
  void kill();  // SIGKILL, and wait
  bool running() const { return pid_ > 0; }
  const std::string& url() const { return url_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  std::vector<std::string> args_;
  std::string logFile_;
  pid_t pid_ = -1;
  std::string url_;
  int port_ = 0;
};

// The path of a program built beside the tests (build/bin/NAME).
std::string builtProgram(const std::string& name);

}  // namespace testing_collector
