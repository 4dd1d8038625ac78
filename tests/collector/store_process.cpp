/*
 * Runs the real database server and collector as child processes for the tests, and ends them
 * again. Both classes start a child with spawn and end it with endProcess, which reaps it and sets
 * the pid back to -1, so a positive pid means a child not yet reaped. A server gets its ports and
 * config file when constructed, and start() then launches it and polls with a query until it
 * answers. A collector's address is known only after start() has read it from the line the child
 * prints.
 */
#include "tests/collector/store_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

namespace testing_collector {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as that would match forever.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Returns as soon as the child is forked; a program that cannot be executed shows up only later,
// as exit code 127. With a pipe given, out is not used, and the parent's copy of the pipe stays
// open for the caller to close.
pid_t spawn(const std::vector<std::string>& argv, const std::string& out, const std::string& err, int stdoutPipe = -1) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // In a group of its own, the child does not get the Ctrl-C typed at the terminal for the test
    // run.
    setpgid(0, 0);
    // Appending keeps the output of earlier starts when a server is started again.
    const int o = stdoutPipe >= 0 ? stdoutPipe : open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (o >= 0) dup2(o, 1);
    if (e >= 0) dup2(e, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // _exit skips the exit handlers and stream buffers copied from the test process, which exit
    // would run and flush a second time.
    _exit(127);
  }
  return pid;
}

void endProcess(pid_t& pid, int sig) {
  // More than a shortcut: kill() with -1 would signal every process this user may signal, and with
  // 0 the test's own group.
  if (pid <= 0) return;
  ::kill(pid, sig);
  int status = 0;
  // Bounded: a server that ignores SIGTERM for 30 s is killed.
  for (int i = 0; i < 3000; ++i) {
    // With WNOHANG, waitpid returns 0 while the child still runs and its pid once it has ended,
    // which also reaps it.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  pid = -1;
}

}  // namespace

std::string sourceDir() {
  const char* s = std::getenv("KORVATH_TEST_SRC");
  return s ? s : KORVATH_SOURCE_DIR;
}

bool haveClickHouse() {
  for (const char* dir : {"/usr/bin", "/usr/sbin", "/usr/local/bin"})
    if (access((std::string(dir) + "/clickhouse-server").c_str(), X_OK) == 0) return true;
  return false;
}

// Binding to port 0 lets the kernel choose, and getsockname tells which port it chose. Nothing
// holds the port after close, so callers must cope with losing it.
int freePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

// mkdtemp replaces the six X's in place, so the string must be writable and holds the final path
// afterwards.
std::string tempDir(const std::string& tag) {
  std::string pattern = (fs::temp_directory_path() / ("korvath-" + tag + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The overload with an error code is used because an exception must not leave a destructor.
  fs::remove_all(path_, ec);
}

std::string shardXml(int tcpPort) {
  return "<shard><replica><host>127.0.0.1</host><port>" + std::to_string(tcpPort) + "</port></replica></shard>";
}

std::string builtProgram(const std::string& name) { return std::string(KORVATH_BIN_DIR) + "/" + name; }

ClickHouseServer::ClickHouseServer(std::string dir, std::string remoteServers)
    : dir_(std::move(dir)), remoteServers_(std::move(remoteServers)) {
  httpPort_ = freePort();
  // The first port is already released, so the kernel may hand it out again; the loop below asks
  // until the two differ.
  tcpPort_ = freePort();
  while (tcpPort_ == httpPort_) tcpPort_ = freePort();
  for (const char* sub : {"log", "data", "tmp"}) fs::create_directories(dir_ + "/" + sub);
  setRemoteServers(remoteServers_);
}

// Builds the whole file anew from the template with the current ports, so it can be called
// repeatedly; start() relies on this after choosing new ones.
void ClickHouseServer::setRemoteServers(const std::string& remoteServers) {
  remoteServers_ = remoteServers;
  std::string config = readFile(sourceDir() + "/collector/clickhouse/server.xml.in");
  replaceAll(config, "@DIR@", dir_);
  replaceAll(config, "@HTTP_PORT@", std::to_string(httpPort_));
  replaceAll(config, "@TCP_PORT@", std::to_string(tcpPort_));
  replaceAll(config, "@USERS@", sourceDir() + "/collector/clickhouse/users.xml");
  replaceAll(config, "@REMOTE_SERVERS@", remoteServers_);
  std::ofstream(dir_ + "/server.xml") << config;
}

ClickHouseServer::~ClickHouseServer() { stop(); }

void ClickHouseServer::start() {
  if (pid_ > 0) return;
  // The ports were free when chosen, but another process may take one before
  // the server binds it. A server nobody knows the address of yet (never
  // started, in no cluster) tries again on new ones.
  for (int tries = 1;; ++tries) {
    pid_ = spawn({"clickhouse-server", "--config-file=" + dir_ + "/server.xml"}, dir_ + "/log/stdout.log",
                 dir_ + "/log/stderr.log");
    // Made inside the loop because a retry changes the port.
    httplib::Client c("127.0.0.1", httpPort_);
    c.set_connection_timeout(std::chrono::milliseconds(500));
    bool exited = false;
    for (int i = 0; i < 600 && !exited; ++i) {
      auto r = c.Get("/?query=SELECT%201");
      if (r && r->status == 200 && r->body == "1\n") {
        answered_ = true;
        return;
      }
      int status = 0;
      // Notices a server that has exited, so a failed start is not polled for the full minute.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exited = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    // The server runs but stays silent. pid_ is kept, so the destructor still stops it.
    if (!exited) throw std::runtime_error("clickhouse-server does not answer; see " + dir_ + "/log");
    // Others may already hold the address of a server that has answered or belongs to a cluster,
    // so it must not move; otherwise the third failure is final.
    if (answered_ || !remoteServers_.empty() || tries == 3)
      throw std::runtime_error("clickhouse-server exited at start; see " + dir_ + "/log");
    httpPort_ = freePort();
    tcpPort_ = freePort();
    while (tcpPort_ == httpPort_) tcpPort_ = freePort();
    setRemoteServers(remoteServers_);
  }
}

void ClickHouseServer::stop() { endProcess(pid_, SIGTERM); }
void ClickHouseServer::kill() { endProcess(pid_, SIGKILL); }

std::string ClickHouseServer::query(const std::string& sql) const {
  httplib::Client c("127.0.0.1", httpPort_);
  c.set_read_timeout(std::chrono::seconds(60));
  auto r = c.Post("/", sql, "text/plain");
  if (!r) throw std::runtime_error("ClickHouse unreachable for: " + sql);
  if (r->status != 200) throw std::runtime_error("ClickHouse refused: " + sql + ": " + r->body);
  return r->body;
}

CollectorProcess::CollectorProcess(std::vector<std::string> args, std::string logFile)
    : args_(std::move(args)), logFile_(std::move(logFile)) {}

CollectorProcess::~CollectorProcess() { stop(); }

void CollectorProcess::start(double seconds) {
  if (pid_ > 0) return;
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("no pipe");
  std::vector<std::string> argv{builtProgram("korvath-collector")};
  argv.insert(argv.end(), args_.begin(), args_.end());
  pid_ = spawn(argv, "", logFile_, fds[1]);
  // The child must hold the only writing end, or read() would never report the end of output when
  // the collector exits.
  close(fds[1]);
  std::string line;
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    // Waiting in slices of 100 ms lets the loop check its deadline even when nothing is printed.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    // The line may arrive in pieces, so they are gathered until a newline is seen.
    line.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  const std::string prefix = "collector: ";
  if (line.rfind(prefix, 0) != 0 || line.find('\n') == std::string::npos) {
    // Ends the child before throwing, so a collector that failed to announce itself is not left
    // running.
    stop();
    throw std::runtime_error("korvath-collector did not announce itself (printed '" + line + "'); see " + logFile_);
  }
  url_ = line.substr(prefix.size(), line.find('\n') - prefix.size());
  port_ = std::atoi(url_.substr(url_.rfind(':') + 1).c_str());
}

void CollectorProcess::stop() { endProcess(pid_, SIGTERM); }
void CollectorProcess::kill() { endProcess(pid_, SIGKILL); }

}  // namespace testing_collector
