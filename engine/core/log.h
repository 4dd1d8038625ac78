#pragma once
// The engine log: every diagnostic goes through here, to stderr, an optional
// log file and any number of capture sinks (tests read those).
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

const char* toString(LogLevel level);
// Parses "debug", "info", "warning"/"warn", "error", "off"; returns false on anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);

struct LogRecord {
  LogLevel level;
  std::string message;
};

class AppendFile;

class Log {
 public:
  using Sink = std::function<void(const LogRecord&)>;
  // The log file is rotated past this size, this many older ones kept
  // (korvath.log.1 the newest).
  static constexpr std::size_t kMaxFileBytes = 5u * 1024u * 1024u;
  static constexpr int kKeptFiles = 3;

  Log();
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;

  void setLevel(LogLevel level) { level_ = level; }
  LogLevel level() const { return level_; }
  void setStderr(bool on) { toStderr_ = on; }
  // Appends to the file at path (created if missing; anything but a regular
  // file in its place is set aside, never waited on). Returns false if it
  // cannot be opened, and says why.
  bool openFile(const std::string& path, std::size_t maxBytes = kMaxFileBytes, int keep = kKeptFiles);
  void closeFile();

  // Returns a token to remove the sink again.
  int addSink(Sink sink);
  void removeSink(int token);

  // The message is written as one line: control characters in it are escaped.
  void write(LogLevel level, std::string message);
  void debug(std::string m) { write(LogLevel::Debug, std::move(m)); }
  void info(std::string m) { write(LogLevel::Info, std::move(m)); }
  void warning(std::string m) { write(LogLevel::Warning, std::move(m)); }
  void error(std::string m) { write(LogLevel::Error, std::move(m)); }

 private:
  std::mutex mutex_;
  LogLevel level_ = LogLevel::Info;
  bool toStderr_ = true;
  std::unique_ptr<AppendFile> file_;
  int nextToken_ = 1;
  std::vector<std::pair<int, Sink>> sinks_;
};

// Control characters (a newline, a carriage return, an escape sequence) as
// visible escapes (\n, \r, \t, \xHH), so text from outside the game - a
// path, a file's content, a server's reply - can never start a line of its
// own or reach the terminal as a command. Every log line goes through it.
std::string escapeControlCharacters(std::string_view text);

// Collects log lines while alive; tests use it to assert on diagnostics.
class LogCapture {
 public:
  explicit LogCapture(Log& log, LogLevel min = LogLevel::Debug);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;
  void clear();

 private:
  Log& log_;
  int token_;
  LogLevel min_;
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

// "True"/"False", as the game's diagnostics print booleans.
inline const char* boolText(bool b) { return b ? "True" : "False"; }

}  // namespace kv
