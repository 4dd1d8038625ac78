#pragma once
// The analytics queue's files: an append-only journal of events, one JSON
// line each ({"seq": 17, "t": ..., "wall": ..., "event": ..., "params": ...}),
// in segment files journal-<20-digit number>.jsonl. A run appends to a
// segment of its own; a segment is removed once every event in it has been
// done with. Older versions kept one file per event (<20-digit seq>.json);
// those are read the same way, so a queue they left is still delivered.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/files.h"

namespace kv {

struct JournalEntry {
  std::uint64_t seq = 0;
  std::string line;  // the event's JSON text, without the line break
};

// A file of the queue that earlier runs left, and the highest sequence number
// in it (0 for none).
struct JournalFile {
  std::string path;
  std::uint64_t lastSeq = 0;
};

struct JournalContents {
  std::vector<JournalEntry> entries;  // seq above `acked`, ascending, each once
  std::vector<JournalFile> files;     // every segment and per-event file read
  std::uint64_t topSeq = 0;           // the highest sequence number in any file
  std::uint64_t lastSegment = 0;      // the highest segment number in use
  std::size_t unreadable = 0;         // lines or files that are not an event
};

std::string journalSegmentPath(const std::string& dir, std::uint64_t number);

// Reads what earlier runs left in dir. A line cut short by a crash, or any
// text that is not an event with its sequence number, is counted as
// unreadable and skipped; a temporary file of an interrupted write is removed.
JournalContents readJournal(const std::string& dir, std::uint64_t acked);

// The JSON text of one event line with a different sequence number.
std::string withSequence(const std::string& line, std::uint64_t seq);

// A segment being written. append() reaches the kernel before it returns (a
// killed process loses nothing it appended); flush() makes it durable.
class JournalSegment {
 public:
  // Creates the file (never over an existing one) and flushes the directory
  // so that the file itself survives a power cut. nullptr and error on failure.
  static std::unique_ptr<JournalSegment> create(const std::string& path, std::string& error);
  ~JournalSegment();
  JournalSegment(const JournalSegment&) = delete;
  JournalSegment& operator=(const JournalSegment&) = delete;

  // Writes line and a line break. A write that fails half-way is cut off
  // again, so the next line starts on a line of its own.
  FileResult append(std::string_view line);
  FileResult flush();
  std::size_t size() const { return size_; }
  const std::string& path() const { return path_; }

 private:
  JournalSegment(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::string path_;
  int fd_ = -1;
  std::size_t size_ = 0;
};

// The queue's "acked" file: the last sequence number done with, as 20 digits
// written over the file's start. A write reaches the kernel (a killed game
// keeps it); flush() makes it durable, which is needed only before a file of
// events it covers is removed: until then a power cut at worst sends a few
// acknowledged events again, which a collector removes as repeats.
class AckRecord {
 public:
  explicit AckRecord(std::string path) : path_(std::move(path)) {}
  ~AckRecord();
  AckRecord(const AckRecord&) = delete;
  AckRecord& operator=(const AckRecord&) = delete;

  FileResult write(std::uint64_t seq);
  FileResult flush();

 private:
  std::string path_;
  int fd_ = -1;
  bool dirty_ = false;
};

}  // namespace kv
