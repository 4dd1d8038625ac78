/*
 * Keeps queued events as lines in segment files and the last finished sequence number in a record
 * beside them. readJournal scans a directory, parses what it finds and returns the events above
 * the acknowledged number together with the files they came from. JournalSegment and AckRecord
 * each own one descriptor; their writes reach the kernel at once, while durability waits for
 * flush. File errors come back as results, null or counts, but withSequence lets the JSON parser's
 * exception through.
 */
#include "engine/services/event_journal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::size_t kMaxEventFileBytes = 64u * 1024u;
constexpr std::size_t kMaxSegmentBytes = 64u * 1024u * 1024u;
// The lengths of this prefix and suffix, 8 and 6, stand as plain numbers in readJournal's name
// test, so they must change together.
constexpr const char* kSegmentPrefix = "journal-";
constexpr const char* kSegmentSuffix = ".jsonl";

// The 20 digits of a name such as "00000000000000000017.json"; false for
// any other text.
bool twentyDigits(std::string_view text, std::uint64_t& out) {
  if (text.size() != 20) return false;
  unsigned long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Tests before multiplying, so value cannot wrap: after 1844674407370955161 a last digit 5
    // gives exactly UINT64_MAX and passes, while 6 is refused.
    if (value > (UINT64_MAX - digit) / 10) return false;
    value = value * 10 + digit;
  }
  out = value;
  return true;
}

bool endsWith(const std::string& s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// The sequence number of one event's JSON text, 0 when it is not an event.
std::uint64_t sequenceOfLine(std::string_view text) {
  try {
    const json e = json::parse(text);
    // A negative, fractional or quoted seq is refused too. Since 0 means unreadable to the caller,
    // an event numbered 0 counts as unreadable.
    if (!e.is_object() || !e.contains("seq") || !e.at("seq").is_number_unsigned()) return 0;
    return e.at("seq").get<std::uint64_t>();
  } catch (const std::exception&) {
    return 0;
  }
}

void syncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string journalSegmentPath(const std::string& dir, std::uint64_t number) {
  // Prefix, 20 digits and suffix take 34 characters and the terminator one more. Zero padding fits
  // the largest 64-bit number and gives the fixed width twentyDigits demands.
  char name[48];
  std::snprintf(name, sizeof name, "%s%020" PRIu64 "%s", kSegmentPrefix, number, kSegmentSuffix);
  return dir + "/" + name;
}

JournalContents readJournal(const std::string& dir, std::uint64_t acked) {
  JournalContents out;
  std::map<std::uint64_t, std::string> live;  // by sequence number: a repeat counts once
  auto take = [&](std::uint64_t seq, std::string line, JournalFile& file) {
    if (seq == 0) {
      ++out.unreadable;
      return;
    }
    file.lastSeq = std::max(file.lastSeq, seq);
    out.topSeq = std::max(out.topSeq, seq);
    // With acked at 17, event 17 still raises both maxima above but is not returned; 18 is. For a
    // repeated number emplace keeps the copy met first.
    if (seq > acked) live.emplace(seq, std::move(line));
  };
  std::error_code ec;
  for (const auto& item : fs::directory_iterator(dir, ec)) {
    const std::string name = item.path().filename().string();
    const std::string path = item.path().string();
    if (name.find(".tmp") != std::string::npos) {
      fs::remove(item.path(), ec);  // an interrupted write
      continue;
    }
    std::uint64_t number = 0;
    const bool segment = name.rfind(kSegmentPrefix, 0) == 0 && endsWith(name, kSegmentSuffix) &&
                         twentyDigits(std::string_view(name).substr(8, name.size() - 8 - 6), number);
    const bool single = !segment && endsWith(name, ".json") && twentyDigits(std::string_view(name).substr(0, name.size() - 5), number);
    if (!segment && !single) continue;
    JournalFile file{path, 0};
    if (segment) out.lastSegment = std::max(out.lastSegment, number);  // taken even by a file that cannot be read
    if (single) out.topSeq = std::max(out.topSeq, number);  // the name holds it even when the text is lost
    std::string text;
    if (!readWholeFile(path, text, segment ? kMaxSegmentBytes : kMaxEventFileBytes)) {
      ++out.unreadable;
      continue;  // not removed: it may be read by a later version, or a person
    }
    if (segment) {
      std::size_t start = 0;
      while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Here end + 1 lies past the text, which also ends the loop.
        if (end == std::string::npos) end = text.size();  // cut short by a crash: parsing refuses it
        std::string line = text.substr(start, end - start);
        if (!line.empty()) {
          const std::uint64_t seq = sequenceOfLine(line);
          take(seq, std::move(line), file);
        }
        start = end + 1;
      }
    } else {
      // The number inside must match the one in the name; a mismatch is passed on as 0 and counted
      // as unreadable.
      const std::uint64_t seq = sequenceOfLine(text);
      // Made one line again: a line break in the file would split it in a segment.
      take(seq == number ? seq : 0, seq == number ? json::parse(text).dump(-1, ' ', false, json::error_handler_t::replace) : "",
           file);
      // take leaves lastSeq alone for unreadable text, so the name supplies it.
      file.lastSeq = std::max(file.lastSeq, number);
    }
    out.files.push_back(std::move(file));
  }
  // The map iterates by key, which gives the ascending order the header promises.
  for (auto& [seq, line] : live) out.entries.push_back({seq, std::move(line)});
  return out;
}

std::string withSequence(const std::string& line, std::uint64_t seq) {
  json e = json::parse(line);
  e["seq"] = seq;
  return e.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::unique_ptr<JournalSegment> JournalSegment::create(const std::string& path, std::string& error) {
  // O_EXCL refuses an existing file. O_APPEND matters to append: after a truncation the next write
  // lands at the new end, not at the old offset.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  syncDirectory(fs::path(path).parent_path().string());
  return std::unique_ptr<JournalSegment>(new JournalSegment(path, fd));
}

JournalSegment::~JournalSegment() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult JournalSegment::append(std::string_view line) {
  std::string bytes;
  bytes.reserve(line.size() + 1);
  bytes.append(line);
  bytes += '\n';
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The reason is taken now, before ftruncate can overwrite errno.
      const std::string why = n < 0 ? std::strerror(errno) : "nothing written";
      // Goes back to the last whole line: with size_ 100 and 30 bytes of a new line written, the
      // file is cut to 100. If the cut fails, the line break makes size_ 131.
      if (done > 0 && ::ftruncate(fd_, static_cast<off_t>(size_)) != 0) {
        // The part written stays; a line break ends it so that it stays the
        // one unreadable line instead of spoiling the next event.
        if (::write(fd_, "\n", 1) == 1) size_ += done + 1;
      }
      return FileResult::failure("cannot write to " + path_ + ": " + why);
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += bytes.size();
  return {};
}

FileResult JournalSegment::flush() {
  if (::fdatasync(fd_) != 0) return FileResult::failure("cannot flush " + path_ + ": " + std::strerror(errno));
  return {};
}

AckRecord::~AckRecord() {
  if (fd_ >= 0) ::close(fd_);
}

FileResult AckRecord::write(std::uint64_t seq) {
  if (fd_ < 0) {
    // Asked before the open, because O_CREAT would make the answer yes every time; only a new file
    // needs its directory entry flushed.
    const bool existed = ::access(path_.c_str(), F_OK) == 0;
    // O_NONBLOCK keeps a pipe at this path from hanging the open; the fstat check then refuses it.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd_ < 0) return FileResult::failure("cannot open " + path_ + ": " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      return FileResult::failure(path_ + " is not a regular file");
    }
    if (!existed) syncDirectory(fs::path(path_).parent_path().string());
  }
  char text[32];
  const int n = std::snprintf(text, sizeof text, "%020" PRIu64 "\n", seq);
  // The text has a fixed 21 bytes, so each write covers the previous one in place; ftruncate drops
  // whatever a longer file held after it.
  if (::pwrite(fd_, text, static_cast<std::size_t>(n), 0) != n || ::ftruncate(fd_, n) != 0)
    return FileResult::failure("cannot write " + path_ + ": " + std::strerror(errno));
  dirty_ = true;
  return {};
}

FileResult AckRecord::flush() {
  if (!dirty_) return {};
  if (::fdatasync(fd_) != 0) return FileResult::failure("cannot flush " + path_ + ": " + std::strerror(errno));
  // Cleared only after success, so a failed flush is tried again by the next call.
  dirty_ = false;
  return {};
}

}  // namespace kv
