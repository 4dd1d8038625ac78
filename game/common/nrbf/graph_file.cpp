#include "game/common/nrbf/graph_file.h"

#include <exception>
#include <filesystem>

#include "game/common/nrbf/reader.h"

namespace nrbf {

GraphFile::GraphFile(kv::Log& log, std::string label) : log_(log), label_(std::move(label)) {}

FileLoad GraphFile::load(const std::string& path, const Decode& decode) {
  kv::removeStaleTemporaries(path);
  std::error_code ec;
  auto status = std::filesystem::symlink_status(path, ec);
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
  kv::FileResult result;
  try {
    check(bytes);
    result = kv::writeFileAtomically(path, bytes);
  } catch (const std::exception& e) {
    result = kv::FileResult::failure(std::string("the serialized data does not read back: ") + e.what());
  }
  if (!result) log_.error(label_ + ": cannot save " + path + ": " + result.error + "; the previous file is unchanged.");
  return result;
}

}  // namespace nrbf
