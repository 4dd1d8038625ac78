#pragma once
// GameState.Gd's content: the profile as one serialized object graph that the
// .NET binary formatter reads and writes for the same classes.
#include <optional>
#include <string>
#include <string_view>

#include "game/common/nrbf/schema.h"
#include "game/state/player_data.h"

// The code library the profile's classes are recorded in.
inline constexpr std::string_view kProfileLibrary = "Korvath, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

// Writes the bytes the formatter writes for the profile, straight from the
// record's fields.
std::string encodeProfile(const PlayerDataSerializeable& profile);

// Throws nrbf::Error (with the byte offset and, for a wrong value, the field)
// when the bytes are not a profile. Members are matched by name: unknown ones
// are ignored and missing ones keep the record's initial value.
// Files laid out as the formatter (and encodeProfile) lays them out are read
// field by field at known places, whatever capacity the lists had and however
// their spare slots' nulls were written; any other layout goes through the
// generic graph reader.
PlayerDataSerializeable decodeProfile(std::string_view bytes);
// That direct reading alone: empty for a file it leaves to the generic reader.
std::optional<PlayerDataSerializeable> decodeProfileDirect(std::string_view bytes);

// The same through a generic object graph: any layout a writer may choose.
// decodeProfile and encodeProfile must agree with these on every profile.
std::string encodeProfileGraph(const PlayerDataSerializeable& profile);
PlayerDataSerializeable decodeProfileGraph(std::string_view bytes);

// The profile's classes, for records that carry no member types.
const nrbf::Schema& profileSchema();
