/*
 * Formats and delivers log records. A message passing through write() has its control characters
 * escaped, then goes to the sinks in registration order, and after the level check to stderr and
 * the open file. One mutex guards the sink list, the file and delivery, so records from several
 * threads do not interleave. LogCapture plugs in as a sink and keeps its records under a second
 * mutex of its own.
 */
#include "engine/core/log.h"

#include <cstdio>

#include "engine/services/append_file.h"

namespace kv {

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

// On unknown text out keeps its old value, so a caller can preset a default. Matching is
// case-sensitive.
bool parseLogLevel(std::string_view text, LogLevel& out) {
  if (text == "debug") out = LogLevel::Debug;
  else if (text == "info") out = LogLevel::Info;
  else if (text == "warning" || text == "warn") out = LogLevel::Warning;
  else if (text == "error") out = LogLevel::Error;
  else if (text == "off") out = LogLevel::Off;
  else return false;
  return true;
}

Log::Log() = default;
Log::~Log() { closeFile(); }

bool Log::openFile(const std::string& path, std::size_t maxBytes, int keep) {
  std::string setAside;
  FileResult opened;
  {
    // The lock ends with this block because the warnings below go through write(), which takes the
    // same non-recursive mutex.
    std::lock_guard lock(mutex_);
    file_ = std::make_unique<AppendFile>(path, maxBytes, keep);
    opened = file_->open(setAside);
    // A failed open leaves no file at all, since the earlier one was already replaced.
    if (!opened) file_.reset();
  }
  if (!setAside.empty()) warning(path + " was not a regular file; set aside as " + setAside);
  if (!opened) warning("No log file: " + opened.error);
  return static_cast<bool>(opened);
}

void Log::closeFile() {
  std::lock_guard lock(mutex_);
  file_.reset();
}

int Log::addSink(Sink sink) {
  std::lock_guard lock(mutex_);
  int token = nextToken_++;
  sinks_.emplace_back(token, std::move(sink));
  return token;
}

void Log::removeSink(int token) {
  std::lock_guard lock(mutex_);
  std::erase_if(sinks_, [token](const auto& s) { return s.first == token; });
}

std::string escapeControlCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Unsigned, so UTF-8 bytes from 0x80 up pass through instead of comparing as negative.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      static const char* digits = "0123456789abcdef";
      out += "\\x";
      // High nibble, then low: 0x1b gives 1 and 11, written as \x1b.
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

void Log::write(LogLevel level, std::string message) {
  LogRecord record{level, escapeControlCharacters(message)};
  // Held while the sinks run, so a sink must not log to, or add and remove sinks on, this same
  // Log: it would deadlock.
  std::lock_guard lock(mutex_);
  // Sinks see everything; they filter for themselves.
  for (auto& [token, sink] : sinks_) sink(record);
  if (level < level_ || level_ == LogLevel::Off) return;
  if (toStderr_) std::fprintf(stderr, "[%s] %s\n", toString(level), record.message.c_str());
  if (file_) file_->append("[" + std::string(toString(level)) + "] " + record.message + "\n");
}

LogCapture::LogCapture(Log& log, LogLevel min) : log_(log), min_(min) {
  token_ = log_.addSink([this](const LogRecord& r) {
    if (r.level < min_) return;
    std::lock_guard lock(mutex_);
    records_.push_back(r);
  });
}

// removeSink waits for the log's mutex, so no delivery is still using this object when its members
// go.
LogCapture::~LogCapture() { log_.removeSink(token_); }

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  return records_;
}

bool LogCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

// Counts matching records, not occurrences: a record holding the fragment twice adds one.
std::size_t LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  for (const auto& r : records_)
    if (r.message.find(fragment) != std::string::npos) ++n;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace kv
