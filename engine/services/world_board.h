#pragma once
// Where the world board is (the base address its requests are made under,
// e.g. "http://127.0.0.1:8123"; "/board/top?…" and the rest are appended)
// and who the player is there.
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Log;

// The world board's base address, from the first of: the --world-board
// option, KORVATH_WORLD_BOARD, and the analytics collector's origin
// (scheme://host:port of `analyticsCollector`, already resolved from its own
// option and variable). Empty: the world board is offline. An address that
// is not http(s) is logged and taken as none. Trailing slashes are dropped.
std::string resolveWorldBoard(const std::string& option, const std::string& analyticsCollector, Log& log);

// scheme://host[:port] of an http(s) address, without credentials, path,
// query or fragment; empty when the address is not one.
std::string originOf(const std::string& url);

}  // namespace kv

namespace kv {

class PreferenceStore;

// The player as the world board knows them, kept in the preference store.
inline constexpr const char* kInstallationIdPref = "InstallationId";
inline constexpr const char* kPlayerNamePref = "PlayerName";
inline constexpr const char* kWorldBoardUploadsPref = "WorldBoardUploads";  // 1 on (the default), 0 off

// 32 lowercase hexadecimal characters.
bool isInstallationId(std::string_view id);
// This installation's id: the stored one, else (none stored, or one that is
// not an id) 128 bits from the system's random source, stored at once. Empty
// only when the system gives no random bytes (logged).
std::string installationId(PreferenceStore& prefs, Log& log);

// Why the board would refuse `name` as a display name, in the player's
// words; nothing when it is one: 2 to 16 of A-Z a-z 0-9, space, '-', '_',
// '.', with no space at either end. The empty name (none) is allowed.
std::optional<std::string> playerNameProblem(std::string_view name);
// A character a name may hold.
bool isPlayerNameCharacter(char c);

}  // namespace kv

namespace kv {

struct EngineServices;

// The settings' switch and name: kept in the preference store and handed to
// the running uploads.
bool worldBoardUploadsOn(const EngineServices& services);
void setWorldBoardUploads(EngineServices& services, bool on);
std::string playerName(const EngineServices& services);
// Stores a name playerNameProblem has no problem with; returns its problem otherwise.
std::optional<std::string> setPlayerName(EngineServices& services, const std::string& name);

}  // namespace kv
