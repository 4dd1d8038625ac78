// GameState.Gd's content: round trip, the formatter's conventions, tolerance
// of other writers, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "game/promo/promo_codec.h"
#include "game/state/profile_codec.h"
#include "tests/game/common/nrbf_test_bytes.h"
#include "tests/game/state/profile_fixtures.h"

namespace {

using nrbf::Graph;
using nrbf::Object;
using nrbf::Value;
using nrbf::test::le32;
using profile_test::everyFieldSet;
using profile_test::typicalProfile;

// Gives the position in g.objects, which is what Value::object takes, not the object id in the
// file. The kind is tested first because classInfo is read only for class objects. A missing class
// throws, so a test cannot go on to edit some other object.
std::uint32_t firstOfClass(const Graph& g, std::string_view name) {
  for (std::uint32_t i = 0; i < g.objects.size(); ++i)
    if (g.objects[i].kind == Object::Kind::Class && g.objects[i].classInfo->name == name) return i;
  throw std::logic_error("no object of class " + std::string(name));
}

// Follows a member that refers to another object. The class must have a member of that name and
// its value must be an object reference; values stand in the same order as the class's member
// names.
const Object& member(const Graph& g, const Object& o, std::string_view name) {
  return g.objects[o.values[static_cast<std::size_t>(o.classInfo->memberIndex(name))].index()];
}

// Replaces an object's class information by an edited copy.
nrbf::ClassInfo& editClass(Graph& g, Object& o) {
  // Editing the class information in place would also change any other object pointing to it, such
  // as the other cars. The graph owns the copy, and growing g.classes moves only the owning
  // pointers, so the returned reference stays valid.
  g.classes.push_back(std::make_unique<nrbf::ClassInfo>(*o.classInfo));
  o.classInfo = g.classes.back().get();
  return *g.classes.back();
}

// Gives "accepted" when the bytes decode, so a damaged file that gets through fails the caller's
// search for a message and shows why. Exceptions of other types are not caught and fail the test.
std::string decodeError(std::string_view bytes) {
  try {
    decodeProfile(bytes);
  } catch (const nrbf::Error& e) {
    return e.what();
  }
  return "accepted";
}

TEST(ProfileCodec, RoundTripsEveryField) {
  // The last of the three is a fresh record, which covers empty lists.
  for (const PlayerDataSerializeable& p : {everyFieldSet(), typicalProfile(), PlayerDataSerializeable{}}) {
    EXPECT_EQ(decodeProfile(encodeProfile(p)), p);
  }
  // Float bits survive as they are, a NaN's payload included.
  PlayerDataSerializeable p;
  // The low bits, 0x123, are the payload. A NaN never equals itself, so comparing profiles could
  // not check this; memcpy moves the bits in and out without a conversion.
  std::uint32_t nanBits = 0x7fc00123;
  std::memcpy(&p.BestTime, &nanBits, 4);
  float back = decodeProfile(encodeProfile(p)).BestTime;
  std::uint32_t backBits;
  std::memcpy(&backBits, &back, 4);
  EXPECT_EQ(backBits, nanBits);
}

TEST(ProfileCodec, WritesListsAsTheRuntimeGrowsThem) {
  struct Case {
    std::size_t size, capacity;
  };
  // Capacity starts at 4 and doubles: 5 entries need 8 slots, 17 need 32, and 400 need 512. An
  // empty list has no slots at all.
  for (Case c : {Case{0, 0}, {1, 4}, {4, 4}, {5, 8}, {15, 16}, {16, 16}, {17, 32}, {400, 512}}) {
    SCOPED_TRACE(c.size);
    PlayerDataSerializeable p;
    p.StarsList.assign(c.size, 2);
    // The generic reader is used because a decoded profile holds only the entries, not the spare
    // slots or _version.
    const Graph g = nrbf::read(encodeProfile(p), profileSchema());
    const Object& list = member(g, g.objects[g.root], "StarsList");
    const Object& items = member(g, list, "_items");
    EXPECT_EQ(items.values.size(), c.capacity);
    EXPECT_EQ(list.values[1].asInt32(), static_cast<std::int32_t>(c.size));  // _size
    EXPECT_EQ(list.values[2].asInt32(), static_cast<std::int32_t>(c.size));  // _version: one per addition
    // Slots past the size hold zeros: with 5 entries in 8 slots, those are slots 5 to 7.
    EXPECT_TRUE(std::all_of(items.values.begin() + static_cast<long>(c.size), items.values.end(),
                            [](const Value& v) { return v.asInt32() == 0; }));
  }
}

TEST(ProfileCodec, MatchesMembersByName) {
  const PlayerDataSerializeable p = everyFieldSet();
  Graph g = nrbf::read(encodeProfile(p), profileSchema());
  Object& root = g.objects[g.root];
  nrbf::ClassInfo& info = editClass(g, root);
  // Another member order, one member we do not know, and no Rank or CarsList.
  std::reverse(info.memberNames.begin(), info.memberNames.end());
  // Names, types and values are parallel lists. Reversing or erasing in one alone would pair a
  // value with another member's type.
  std::reverse(info.memberTypes.begin(), info.memberTypes.end());
  std::reverse(root.values.begin(), root.values.end());
  for (const char* gone : {"Rank", "CarsList"}) {
    // The index is looked up anew for each name, as the first erase shifts the members behind it,
    // and before the name is erased, since all three lists need it.
    auto i = static_cast<std::size_t>(info.memberIndex(gone));
    info.memberNames.erase(info.memberNames.begin() + static_cast<long>(i));
    info.memberTypes.erase(info.memberTypes.begin() + static_cast<long>(i));
    root.values.erase(root.values.begin() + static_cast<long>(i));
  }
  info.memberNames.push_back("Extra");
  info.memberTypes.push_back(nrbf::TypeRef::of(nrbf::PrimitiveType::Int64));
  root.values.push_back(Value::primitive(nrbf::PrimitiveType::Int64, 99));

  PlayerDataSerializeable expected = p;
  // A member the file lacks keeps the value of a fresh record, and a missing list stays empty.
  expected.Rank = PlayerDataSerializeable{}.Rank;
  expected.CarsList.clear();
  EXPECT_EQ(decodeProfile(nrbf::write(g)), expected);
}

TEST(ProfileCodec, ReadsAnotherVersionOfTheLibrary) {
  // Class records that differ from ours only in the library's version.
  const PlayerDataSerializeable p = everyFieldSet();
  std::string bytes = encodeProfile(p);
  const std::string ours = "Korvath, Version=1.0.0.0";
  // Both versions have the same number of characters, so the length prefix in front of the text
  // stays right and nothing after it moves.
  bytes.replace(nrbf::test::offsetOf(bytes, ours), ours.size(), "Korvath, Version=7.1.0.3");
  EXPECT_EQ(decodeProfile(bytes), p);
}

// These records name their members but carry no types, so the reader has to know from the class
// and member names how many bytes each value takes. The file is built by hand here, record by
// record.
TEST(ProfileCodec, ReadsRecordsWithoutMemberTypes) {
  using nrbf::RecordType;
  nrbf::test::Bytes b;
  const std::string otherLibrary = "Game, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null";
  b.header(1).library(2, otherLibrary);
  // Object 1, the root, has three members and belongs to library 2.
  b.rec(RecordType::ClassWithMembers).i32(1).str("PlayerDataSerializeable").i32(3);
  b.str("PlayerGold").str("CarsList").str("StarsList").i32(2);
  // Values follow the order of the names: 4321 for PlayerGold, then references to lists 3 and 4,
  // which come only later in the file.
  b.i32(4321).rec(RecordType::MemberReference).i32(3).rec(RecordType::MemberReference).i32(4);
  b.rec(RecordType::SystemClassWithMembers).i32(3).str(nrbf::listTypeName("PlayerCar", otherLibrary)).i32(3);
  b.str("_items").str("_size").str("_version").rec(RecordType::MemberReference).i32(5).i32(1).i32(1);
  b.rec(RecordType::SystemClassWithMembers).i32(4);
  b.str("System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=2.0.0.0]]").i32(3);
  // A _version of 7 with a _size of 2: the two need not agree, and the result has just the two
  // stars.
  b.str("_items").str("_size").str("_version").rec(RecordType::MemberReference).i32(6).i32(2).i32(7);
  // Array 5 has rank 1 and length 1, and its one element, car 7, is written inline right after it.
  b.rec(RecordType::BinaryArray).i32(5).u8(0).i32(1).i32(1).u8(4).str("PlayerCar").i32(2);
  // Speed is named before ID, so 88.5 comes before 3. The car's other fields are absent and stay
  // zero or false.
  b.rec(RecordType::ClassWithMembers).i32(7).str("PlayerCar").i32(2).str("Speed").str("ID").i32(2);
  b.f32(88.5f).i32(3);
  b.rec(RecordType::ArraySinglePrimitive).i32(6).i32(2).u8(8).i32(3).i32(1);
  const PlayerDataSerializeable p = decodeProfile(b.end().bytes());
  EXPECT_EQ(p.PlayerGold, 4321);
  ASSERT_EQ(p.CarsList.size(), 1u);
  EXPECT_EQ(p.CarsList[0], (PlayerCar{3, 0, 0, 0, 88.5f, 0, 0, 0, false, false}));
  EXPECT_EQ(p.StarsList, (std::vector<std::int32_t>{3, 1}));
  EXPECT_EQ(p.PlayerCash, PlayerDataSerializeable{}.PlayerCash);
}

TEST(ProfileCodec, EveryTruncationIsRefused) {
  const std::string full = encodeProfile(typicalProfile());
  // The loop stops one short of the full size, as the whole file is valid; length 0, an empty
  // file, is included.
  for (std::size_t n = 0; n < full.size(); ++n)
    EXPECT_THROW(decodeProfile(std::string_view(full).substr(0, n)), nrbf::Error) << "length " << n;
}

TEST(ProfileCodec, RefusesDamagedBytes) {
  // typicalProfile's file: lists 3, 4, 5; arrays 6 (cars, 8 slots), 7 (stars,
  // 16), 8 (environments, 4); cars 9-13; environments 14-16.
  const std::string good = encodeProfile(typicalProfile());
  // The damage starts `skip` bytes into the place where `find` is found and replaces `length`
  // bytes. The replacement may be longer: the library name's one-byte length 0x3e (62) becomes
  // four bytes that carry 7 bits each, or 268435455.
  struct Damage {
    const char* name;
    std::string find;  // a pattern in the good file
    std::size_t skip;  // bytes of the pattern before the damage
    std::size_t length;  // bytes replaced
    std::string replace;
    const char* message;
  };
  // One record byte, a four-byte id, one zero byte and a four-byte rank make 10 bytes, so a skip
  // of 10 lands on the array's length. The zero is built with std::string(1, '\0') because a "\0"
  // literal would convert to an empty string.
  const std::string carArray = "\x07" + le32(6) + std::string(1, '\0') + le32(1);
  // The null run case shows the sums: 8 slots less 5 cars leaves 3, so a run of 9 cannot fit. In
  // the size case the pattern is a reference to array 6, then _size 5 and _version 5; skipping the
  // 5 bytes of the reference reaches _size.
  const Damage damages[] = {
      {"header version", std::string(1, '\0') + le32(1) + le32(-1), 9, 4, le32(2), "format version 1.0"},
      {"huge array length", carArray + le32(8), 10, 4, le32(0x7fffffff), "array length 2147483647"},
      {"stars longer than the file", "\x0f" + le32(7) + le32(16), 5, 4, le32(10000), "an array of 10000 Int32 values needs more than"},
      {"dangling reference", "\x09" + le32(13), 1, 4, le32(99), "reference to object id 99"},
      {"duplicate id", "\x01" + le32(10) + le32(9), 1, 4, le32(9), "object id 9 is used twice"},
      {"null run too long", "\x0d\x03", 1, 1, "\x09", "run of 9 nulls is longer than the 3 elements left"},
      {"size beyond the capacity", "\x09" + le32(6) + le32(5) + le32(5), 5, 4, le32(9),
       "PlayerDataSerializeable.CarsList._size: 9 is outside the _items array's length 8"},
      {"negative size", "\x09" + le32(7) + le32(15), 5, 4, le32(-1), "PlayerDataSerializeable.StarsList._size: -1"},
      {"library name length", "\x0c" + le32(2) + "\x3e", 5, 1, "\xff\xff\xff\x7f", "longer than the limit"},
      {"member count", "\x09PlayerCar" + le32(10), 10, 4, le32(0x7fff0000), "member count 2147418112 is more than the bytes left"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    std::string bad = good;
    const std::size_t at = nrbf::test::offsetOf(good, d.find) + d.skip;
    bad.replace(at, d.length, d.replace);
    EXPECT_NE(decodeError(bad).find(d.message), std::string::npos) << decodeError(bad);
  }
}

TEST(ProfileCodec, RefusesWrongValuesNamingTheField) {
  const std::string good = encodeProfile(typicalProfile());
  struct Change {
    const char* name;
    void (*apply)(Graph&);
    const char* message;
  };
  // Changes are made to the graph and written out again, so the bytes are well formed and it is
  // the profile's own checks that must refuse them.
  const Change changes[] = {
      {"gold as a float",
       [](Graph& g) {
         Object& root = g.objects[g.root];
         // Member 0 is PlayerGold. Its declared type changes along with its value, so that the
         // record agrees with itself.
         editClass(g, root).memberTypes[0] = nrbf::TypeRef::of(nrbf::PrimitiveType::Single);
         root.values[0] = Value::single(1.5f);
       },
       "PlayerDataSerializeable.PlayerGold: expected Int32, found Single"},
      {"an environment among the cars",
       [](Graph& g) {
         std::uint32_t env = firstOfClass(g, "PlayerEnvironment");
         // values[0] of a list is its _items array. Slots count from 0, so slot 2 is reported as
         // CarsList[2].
         const Object& list = member(g, g.objects[g.root], "CarsList");
         g.objects[list.values[0].index()].values[2] = Value::object(env);
       },
       "PlayerDataSerializeable.CarsList[2]: expected an object of class PlayerCar, found an object of class "
       "PlayerEnvironment"},
      {"a null car",
       [](Graph& g) {
         const Object& list = member(g, g.objects[g.root], "CarsList");
         // Slot 1 lies within the list's size of 5. Nulls in the spare slots 5 to 7 are normal and
         // accepted.
         g.objects[list.values[0].index()].values[1] = Value::null();
       },
       "PlayerDataSerializeable.CarsList[1]: expected an object of class PlayerCar, found null"},
      {"cars list holding the stars array",
       [](Graph& g) {
         const Object& stars = member(g, g.objects[g.root], "StarsList");
         // member() gives a const reference, but the graph itself is not const, so it may be
         // changed through the cast.
         Object& cars = const_cast<Object&>(member(g, g.objects[g.root], "CarsList"));
         cars.values[0] = stars.values[0];
       },
       "PlayerDataSerializeable.CarsList._items: expected an array of PlayerCar"},
      {"a list of the wrong element type",
       [](Graph& g) {
         Object& root = g.objects[g.root];
         // Members 4 and 6 are CarsList and envioronmentList. Both are intact lists, so only the
         // element type in the class name tells them apart.
         std::swap(root.values[4], root.values[6]);
       },
       "PlayerDataSerializeable.CarsList: expected a list of PlayerCar, found an object of class "
       "System.Collections.Generic.List`1[[PlayerEnvironment"},
      {"a string for a car's speed",
       [](Graph& g) {
         Object& car = g.objects[firstOfClass(g, "PlayerCar")];
         editClass(g, car).memberTypes[4] = nrbf::TypeRef::string();
         Object s;
         s.kind = Object::Kind::String;
         s.text = "fast";
         car.values[4] = Value::object(g.add(std::move(s)));
       },
       "PlayerDataSerializeable.CarsList[0].Speed: expected Single, found a string"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Each change starts from a newly read graph, so changes do not add up.
    Graph g = nrbf::read(good, profileSchema());
    c.apply(g);
    EXPECT_NE(decodeError(nrbf::write(g)).find(c.message), std::string::npos) << decodeError(nrbf::write(g));
  }
  // An undamaged promotion file: its bytes parse, and the class of its root object is what gets
  // refused.
  EXPECT_NE(decodeError(encodePromo({})).find("expected an object of class PlayerDataSerializeable, found an object "
                                              "of class PromoDataSrialized"),
            std::string::npos);
}

}  // namespace
