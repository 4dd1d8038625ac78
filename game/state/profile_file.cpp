/*
 * Converts profiles to and from bytes with encodeProfile and decodeProfile, while file_ does the
 * file work and reports how it went.
 */
#include "game/state/profile_file.h"

#include <stdexcept>

#include "game/state/profile_codec.h"

ProfileFile::ProfileFile(kv::Log& log) : file_(log, "GameState.Gd") {}

ProfileLoad ProfileFile::load(const std::string& path) {
  ProfileLoad result;
  nrbf::FileLoad f = file_.load(path, [&](std::string_view bytes) { result.profile = decodeProfile(bytes); });
  result.status = f.status;
  // Whatever the callback stored, a status other than Loaded hands back a default profile.
  if (f.status != nrbf::LoadStatus::Loaded) result.profile = PlayerDataSerializeable{};
  result.error = std::move(f.error);
  result.keptAs = std::move(f.keptAs);
  return result;
}

namespace {

void checkProfileBytes(std::string_view written) {
  // Comparing bytes covers each encoded field, but needs encodeProfile to give the same bytes for
  // the same values.
  if (encodeProfile(decodeProfile(written)) != written)
    throw std::runtime_error("the profile reads back with different values");
}

}  // namespace

kv::FileResult ProfileFile::save(const std::string& path, const PlayerDataSerializeable& profile) {
  return file_.save(path, encodeProfile(profile), checkProfileBytes);
}

void ProfileFile::save(const std::string& path, const PlayerDataSerializeable& profile, kv::SaveQueue& queue,
                       kv::SaveQueue::Done done) {
  file_.save(path, encodeProfile(profile), checkProfileBytes, queue, std::move(done));
}
