/*
 * Settles the address the world board is reached under, and keeps the player's installation id,
 * name and upload switch. The address comes from the first non-empty source and is checked before
 * use. The getters read the preference store on each call, since nothing is cached here. The
 * setters write and save there first, then pass the new value to the running uploads; either
 * service may be null and is then passed over.
 */
#include "engine/services/world_board.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/random.h>

#include "engine/core/log.h"
#include "engine/services/board_uploads.h"
#include "engine/services/prefs.h"
#include "engine/services/services.h"
#include "engine/services/sha256.h"

namespace kv {
namespace {

bool isHttpAddress(const std::string& url) {
  const bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
  if (!scheme || url.size() > 2048) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f) return false;
  return true;
}

}  // namespace

std::string originOf(const std::string& url) {
  if (!isHttpAddress(url)) return {};
  const std::size_t hostStart = url.find("://") + 3;
  std::size_t hostEnd = url.find_first_of("/?#", hostStart);
  if (hostEnd == std::string::npos) hostEnd = url.size();
  std::string authority = url.substr(hostStart, hostEnd - hostStart);
  // Cuts at the last '@', so a password that itself holds one is dropped whole.
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  if (authority.empty()) return {};
  return url.substr(0, hostStart) + authority;
}

std::string resolveWorldBoard(const std::string& option, const std::string& analyticsCollector, Log& log) {
  std::string base = option;
  std::string from = "--world-board";
  // A variable set to nothing counts as unset and leaves the choice to the collector.
  if (base.empty()) {
    if (const char* v = std::getenv("KORVATH_WORLD_BOARD")) {
      base = v;
      from = "KORVATH_WORLD_BOARD";
    }
  }
  if (base.empty()) return originOf(analyticsCollector);
  // A query or fragment in the base would swallow the paths appended to it.
  if (!isHttpAddress(base) || originOf(base).empty() || base.find_first_of("?#") != std::string::npos) {
    log.warning("World board \"" + base + "\" (" + from + ") ignored: expected an http or https address");
    // A bad address ends the search: the collector's origin is not tried in its place.
    return {};
  }
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

bool isInstallationId(std::string_view id) { return isLowerHex(id, 32); }

namespace {

// Bytes from the kernel's random source (getrandom, else /dev/urandom).
bool systemRandomBytes(unsigned char* out, std::size_t n) {
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on until n are in; other errors leave it for the fallback.
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = getrandom(out + got, n - got, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  if (got == n) return true;
  // Reads all n bytes from the start of the buffer, replacing a partial result. A short read sets
  // the stream's fail state and so returns false.
  std::ifstream urandom("/dev/urandom", std::ios::binary);
  return static_cast<bool>(urandom.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n)));
}

}  // namespace

std::string installationId(PreferenceStore& prefs, Log& log) {
  const std::string stored = prefs.GetString(kInstallationIdPref);
  if (isInstallationId(stored)) return stored;
  unsigned char bytes[16];
  if (!systemRandomBytes(bytes, sizeof bytes)) {
    log.error("No installation id: the system gives no random bytes");
    // Nothing has been stored, so the next call tries again.
    return {};
  }
  std::string id;
  for (unsigned char b : bytes) {
    // High half first: 0xa7 gives "a7", and 16 bytes give the 32 characters isInstallationId asks
    // for.
    id += "0123456789abcdef"[b >> 4];
    id += "0123456789abcdef"[b & 15];
  }
  // Must come before SetString, after which the key would always exist.
  if (prefs.HasKey(kInstallationIdPref)) log.warning("The stored installation id is no id: a new one replaces it");
  prefs.SetString(kInstallationIdPref, id);
  prefs.Save();
  return id;
}

bool isPlayerNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.';
}

std::optional<std::string> playerNameProblem(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // Characters are checked before lengths: past this loop each one is a single byte, so size()
  // counts characters.
  for (char c : name)
    if (!isPlayerNameCharacter(c)) return std::string("A name holds only letters A-Z, digits, spaces and - _ .");
  if (name.size() < 2) return std::string("A name is at least 2 characters long");
  if (name.size() > 16) return std::string("A name is at most 16 characters long");
  if (name.front() == ' ' || name.back() == ' ') return std::string("A name cannot start or end with a space");
  return std::nullopt;
}

bool worldBoardUploadsOn(const EngineServices& services) {
  return !services.prefs || services.prefs->GetInt(kWorldBoardUploadsPref, 1) != 0;
}

void setWorldBoardUploads(EngineServices& services, bool on) {
  if (services.prefs) {
    services.prefs->SetInt(kWorldBoardUploadsPref, on ? 1 : 0);
    services.prefs->Save();
  }
  if (services.boardUploads) services.boardUploads->setEnabled(on);
}

std::string playerName(const EngineServices& services) {
  return services.prefs ? services.prefs->GetString(kPlayerNamePref) : std::string();
}

std::optional<std::string> setPlayerName(EngineServices& services, const std::string& name) {
  // A refused name leaves both the store and the uploads as they were; an empty one passes and
  // clears the name.
  if (auto problem = playerNameProblem(name)) return problem;
  if (services.prefs) {
    services.prefs->SetString(kPlayerNamePref, name);
    services.prefs->Save();
  }
  if (services.boardUploads) services.boardUploads->setPlayerName(name);
  return std::nullopt;
}

}  // namespace kv
