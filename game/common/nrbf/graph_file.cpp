/*
 * Loads and saves one graph file through callbacks that know its content. load hands the bytes to
 * decode and, when reading or decoding fails, moves the file aside or marks it kept out. Both save
 * overloads run check on the bytes first and go on to the write only if it accepts them. The
 * direct one returns the outcome, the queued one passes it to done.
 */
#include "game/common/nrbf/graph_file.h"

#include <exception>
#include <filesystem>

#include "game/common/nrbf/reader.h"

namespace nrbf {

GraphFile::GraphFile(kv::Log& log, std::string label) : log_(log), label_(std::move(label)) {}

FileLoad GraphFile::load(const std::string& path, const Decode& decode) {
  kv::removeStaleTemporaries(path);
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is gone does not count as missing
  // here and goes on to the read.
  auto status = std::filesystem::symlink_status(path, ec);
  // This is tested before ec because ec may be set for a missing file too; the default FileLoad
  // already says Missing.
  if (status.type() == std::filesystem::file_type::not_found) return {};
  FileLoad result;
  std::string bytes;
  if (ec) {
    result.error = "cannot look at " + path + ": " + ec.message();
  } else if (auto read = kv::readWholeFile(path, bytes, Limits{}.maxBytes); !read) {
    result.error = read.error;
  } else {
    try {
      decode(bytes);
      result.status = LoadStatus::Loaded;
      return result;
    } catch (const std::exception& e) {
      result.error = e.what();
    }
  }
  result.status = LoadStatus::Unreadable;
  result.keptAs = kv::moveAside(path, ".unreadable-" + kv::localTimeStamp());
  if (result.keptAs.empty()) {
    kv::markKeptOut(path);
    log_.error(label_ + ": cannot read " + path + " (" + result.error +
               "), and cannot move it aside either; it will not be replaced. Starting from defaults.");
  } else {
    log_.warning(label_ + ": cannot read " + path + " (" + result.error + "); kept it as " + result.keptAs +
                 ". Starting from defaults.");
  }
  return result;
}

kv::FileResult GraphFile::save(const std::string& path, std::string_view bytes, const Check& check) {
  kv::FileResult result = refusal(bytes, check);
  if (result) result = kv::writeFileAtomically(path, bytes);  // refuses a file kept out
  if (!result) logFailure(log_, label_, path, result);
  return result;
}

void GraphFile::save(const std::string& path, std::string bytes, const Check& check, kv::SaveQueue& queue,
                     kv::SaveQueue::Done done) {
  // Refused bytes do not reach the queue, so done runs here, before save returns.
  if (kv::FileResult refused = refusal(bytes, check); !refused) {
    logFailure(log_, label_, path, refused);
    if (done) done(refused);
    return;
  }
  // The queue may report after this object is gone: the report takes copies.
  queue.submit(path, std::move(bytes), [&log = log_, label = label_, path, done](const kv::FileResult& r) {
    if (!r) logFailure(log, label, path, r);
    if (done) done(r);
  });
}

// Turns a std::exception thrown by check into a failed result, which both save overloads test
// before they write.
kv::FileResult GraphFile::refusal(std::string_view bytes, const Check& check) const {
  try {
    check(bytes);
  } catch (const std::exception& e) {
    return kv::FileResult::failure(std::string("the serialized data does not read back: ") + e.what());
  }
  return {};
}

void GraphFile::logFailure(kv::Log& log, const std::string& label, const std::string& path,
                           const kv::FileResult& result) {
  log.error(label + ": cannot save " + path + ": " + result.error + "; the previous file is unchanged.");
}

}  // namespace nrbf
