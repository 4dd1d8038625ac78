// The object-graph reader: every record kind, and input that must be refused.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "tests/game/common/nrbf_test_bytes.h"

namespace nrbf {
namespace {

using test::Bytes;
using test::le32;
using BT = BinaryType;
using RT = RecordType;

constexpr std::uint8_t kInt32 = static_cast<std::uint8_t>(PrimitiveType::Int32);

// A schema for the untyped records of these tests.
Schema testSchema() {
  // A SystemClassWithMembers record carries member names but no types, so the reader has to take
  // the types from here. "Pair" is the only class the tests may write in that form; another name
  // or an extra member is refused.
  Schema s;
  s.addClass("Pair", {{"a", TypeRef::of(PrimitiveType::Int32)}, {"b", TypeRef::string()}});
  return s;
}

// A text form of everything reachable from the root, with objects numbered
// in the order they are reached, so two graphs compare by content.
std::string dump(const Graph& g) {
  // Maps an object's index in the graph to its visiting number. An object gets its number when
  // first seen, before it is expanded, so shared objects and cycles are printed once and the walk
  // ends.
  std::map<std::uint32_t, int> number;
  std::deque<std::uint32_t> queue{g.root};
  number[g.root] = 0;
  std::string out;
  auto value = [&](const Value& v) {
    switch (v.kind) {
      case Value::Kind::Null: return std::string("null");
      case Value::Kind::Primitive:
        // A Decimal keeps its text in g.decimals and its bits are the index into that list. Other
        // primitives print their raw bits, so two floating-point values match only if they are bit
        // for bit the same.
        return std::string(toString(v.type)) + ":" +
               (v.type == PrimitiveType::Decimal ? g.decimals[v.bits] : std::to_string(v.bits));
      case Value::Kind::Object: break;
    }
    // The map's size before the insertion is the next free number. If the object was seen already,
    // emplace keeps the old number and fresh is false, so it is not queued again. Two members
    // sharing the first string reached both print "#1".
    auto [it, fresh] = number.emplace(v.index(), static_cast<int>(number.size()));
    if (fresh) queue.push_back(v.index());
    return "#" + std::to_string(it->second);
  };
  while (!queue.empty()) {
    const Object& o = g.objects[queue.front()];
    out += "#" + std::to_string(number[queue.front()]) + " ";
    // The front index is used twice above before it is removed. The reference o points into
    // g.objects, not into the queue, so it stays valid.
    queue.pop_front();
    switch (o.kind) {
      case Object::Kind::Class:
        out += "class " + o.classInfo->name + " [" + o.classInfo->library + "]";
        // Member names and types are looked up by the value's position, so the three lists must
        // run in parallel.
        for (std::size_t i = 0; i < o.values.size(); ++i) {
          const TypeRef& t = o.classInfo->memberTypes[i];
          out += " " + o.classInfo->memberNames[i] + "(" + std::string(toString(t.binaryType)) + " " + t.className +
                 ")=" + value(o.values[i]);
        }
        break;
      case Object::Kind::String: out += "string '" + o.text + "'"; break;
      case Object::Kind::Array:
        out += "array of " + std::string(toString(o.elementType.binaryType)) + " " + o.elementType.className + ":";
        for (const auto& v : o.values) out += " " + value(v);
        break;
    }
    out += "\n";
  }
  return out;
}

// One file with every record kind the reader knows.
std::string everyRecordKind() {
  Bytes b;
  b.header(1).library(2, "Lib");
  // A typed class record lists its id, name and member count, then all the names, then one type
  // byte for each member, and then the extra details that some types need.
  b.rec(RT::ClassWithMembersAndTypes).i32(1).str("Root").i32(8);
  for (auto n : {"n", "s", "o", "c", "sys", "objs", "strs", "ints"}) b.str(n);
  for (BT t : {BT::Primitive, BT::String, BT::Object, BT::Class, BT::SystemClass, BT::ObjectArray, BT::StringArray,
               BT::PrimitiveArray})
    b.u8(static_cast<std::uint8_t>(t));
  // Only four of the eight types carry details, in member order: Int32 for n, "Item" with library
  // 2 for c, "Pair" for sys and Int32 for ints. The last number is Root's own library id. The
  // values follow at once, and the primitive n has no record byte in front of it.
  b.u8(kInt32).str("Item").i32(2).str("Pair").u8(kInt32).i32(2);
  // Member values.
  b.i32(-7);
  b.rec(RT::BinaryObjectString).i32(3).str("h\xC3\xA9llo");
  b.rec(RT::MemberPrimitiveTyped).u8(static_cast<std::uint8_t>(PrimitiveType::Double)).f64(2.5);
  // Object 10 is defined near the end of the file, so the reader must remember this slot and fill
  // it in later.
  b.rec(RT::MemberReference).i32(10);  // forward
  b.rec(RT::SystemClassWithMembers).i32(4).str("Pair").i32(2).str("a").str("b");  // inline, untyped
  b.i32(5).rec(RT::MemberReference).i32(3);                                        // a shared string
  b.rec(RT::MemberReference).i32(5).rec(RT::MemberReference).i32(6).rec(RT::MemberReference).i32(7);
  // Objects referenced above.
  b.rec(RT::ArraySingleObject).i32(5).i32(300);
  b.rec(RT::MemberPrimitiveTyped).u8(static_cast<std::uint8_t>(PrimitiveType::Boolean)).u8(1);
  // Fills the 300 elements: one Boolean, one single null and a run of 298. That run does not fit
  // the one-byte count of ObjectNullMultiple256, so it needs the 32-bit form.
  b.rec(RT::ObjectNull).rec(RT::ObjectNullMultiple).i32(298);
  b.rec(RT::ArraySingleString).i32(6).i32(4);
  b.rec(RT::BinaryObjectString).i32(8).str("x").rec(RT::MemberReference).i32(3);
  // One new string, one reference and two nulls make up the four elements.
  b.rec(RT::ObjectNullMultiple256).u8(2);
  b.rec(RT::ArraySinglePrimitive).i32(7).i32(3).u8(kInt32).i32(1).i32(2).i32(3);
  b.rec(RT::ClassWithMembersAndTypes).i32(9).str("Item").i32(1).str("v");
  b.u8(static_cast<std::uint8_t>(BT::Primitive)).u8(static_cast<std::uint8_t>(PrimitiveType::Single)).i32(2);
  b.f32(1.5f);
  // Names record 9 as the source of its class layout, so only its own id and the float follow.
  // This is the object that member c refers to.
  b.rec(RT::ClassWithId).i32(10).i32(9).f32(2.5f);
  // A one-dimensional array of three Item elements. No member of Root refers to id 11, so dump,
  // which starts at the root, does not print it.
  b.rec(RT::BinaryArray).i32(11).u8(0).i32(1).i32(3).u8(static_cast<std::uint8_t>(BT::Class)).str("Item").i32(2);
  b.rec(RT::MemberReference).i32(9).rec(RT::MemberReference).i32(10).rec(RT::ObjectNull);
  return b.end();
}

TEST(NrbfReader, ReadsEveryRecordKindAndTheWriterWritesThemBack) {
  const Schema schema = testSchema();
  const Graph g = read(everyRecordKind(), schema);
  const Object& root = g.objects[g.root];
  ASSERT_EQ(root.classInfo->name, "Root");
  EXPECT_EQ(root.classInfo->library, "Lib");
  EXPECT_EQ(root.values[0].asInt32(), -7);
  // index() gives a position in g.objects, not the id from the file. The id is kept separately in
  // Object::id.
  const Object& s = g.objects[root.values[1].index()];
  EXPECT_EQ(s.text, "h\xC3\xA9llo");
  EXPECT_TRUE(root.values[2].isPrimitive(PrimitiveType::Double));
  // A primitive is stored as its raw bit pattern, so the double has to be cast back from the bits.
  EXPECT_EQ(std::bit_cast<double>(root.values[2].bits), 2.5);
  const Object& item = g.objects[root.values[3].index()];  // resolved forward reference
  EXPECT_EQ(item.id, 10);
  EXPECT_EQ(item.classInfo->name, "Item");  // metadata of record 9
  EXPECT_EQ(item.values[0].asSingle(), 2.5f);
  const Object& pair = g.objects[root.values[4].index()];
  EXPECT_EQ(pair.classInfo->memberTypes[0], TypeRef::of(PrimitiveType::Int32));  // from the schema
  EXPECT_EQ(pair.values[0].asInt32(), 5);
  // Comparing indices shows that both members lead to one object. Comparing the text would also
  // pass if the reader had made two equal strings.
  EXPECT_EQ(pair.values[1].index(), root.values[1].index());  // the same string object
  const Object& objs = g.objects[root.values[5].index()];
  ASSERT_EQ(objs.values.size(), 300u);
  EXPECT_TRUE(objs.values[0].isPrimitive(PrimitiveType::Boolean));
  EXPECT_TRUE(objs.values[299].isNull());
  const Object& strs = g.objects[root.values[6].index()];
  ASSERT_EQ(strs.values.size(), 4u);
  EXPECT_EQ(strs.values[1].index(), root.values[1].index());
  EXPECT_TRUE(strs.values[3].isNull());
  const Object& ints = g.objects[root.values[7].index()];
  ASSERT_EQ(ints.values.size(), 3u);
  EXPECT_EQ(ints.values[2].asInt32(), 3);

  const std::string again = write(g);
  // dump prints visiting numbers and no file ids, so this comparison holds even if the writer
  // numbers the objects differently.
  EXPECT_EQ(dump(read(again, schema)), dump(g));
  // Writing the reread graph must give the same bytes again, so one round trip already reaches a
  // stable form.
  EXPECT_EQ(write(read(again, schema)), again);  // the writer is deterministic
}

TEST(NrbfReader, AcceptsWhatOtherWritersDo) {
  // Gaps between ids, negative ids on inline objects (which may repeat), a
  // forward reference to an array, and ObjectNullMultiple256(2).
  Bytes b;
  b.header(7).library(40, "Lib");
  b.rec(RT::ClassWithMembersAndTypes).i32(7).str("Root").i32(3).str("a").str("b").str("arr");
  b.u8(static_cast<std::uint8_t>(BT::Object)).u8(static_cast<std::uint8_t>(BT::Object));
  b.u8(static_cast<std::uint8_t>(BT::ObjectArray)).i32(40);
  b.oneMember(-3, "Box", "v", BT::Primitive, kInt32).i32(1);
  // The same id as the object above, but with the value 2. Member b must lead to this second
  // object, so an inline object cannot be found through its id alone.
  b.oneMember(-3, "Box", "v", BT::Primitive, kInt32).i32(2);
  b.rec(RT::MemberReference).i32(1000);
  b.rec(RT::ArraySingleObject).i32(1000).i32(3).rec(RT::ObjectNullMultiple256).u8(2).rec(RT::ObjectNull);
  // An empty schema is enough because the class records here carry their member types.
  const Graph g = read(b.end().bytes(), Schema{});
  const Object& root = g.objects[g.root];
  EXPECT_EQ(root.id, 7);
  EXPECT_EQ(g.objects[root.values[1].index()].values[0].asInt32(), 2);
  EXPECT_EQ(g.objects[root.values[2].index()].values.size(), 3u);
}

struct Refused {
  const char* name;
  // The whole input, including the header where the case has one.
  std::string bytes;
  const char* message;
  // The position the error must report. When it is empty, the test only requires the position to
  // lie within the input.
  std::optional<std::size_t> offset;
  Limits limits = {};
};

// A file whose root is a system class with one typed member, with its value bytes.
std::string oneObject(BT type, std::uint8_t primitive, const std::string& value, std::string after = {}) {
  // The extra bytes go between the member's value and the message end, so a case can place further
  // records there.
  Bytes b;
  b.header(1).oneMember(1, "C", "v", type, primitive).raw(value).raw(after);
  return b.end();
}

std::vector<Refused> refusedCases() {
  std::vector<Refused> cases;
  // One record byte and four 32-bit numbers: 1 + 4 * 4 = 17. Most offsets below are counted from
  // here, so a change to the header's size would move them all.
  const std::size_t H = 17;  // the header's size
  // A root with one member of type Object starts its value at this offset.
  const std::size_t V = H + 1 + 4 + 2 + 4 + 2 + 1;
  // V adds the record byte, the id, "C" with its length byte, the member count, "v" with its
  // length byte and the type byte: 17 + 14 = 31. The primitive's own type byte makes this 32.
  const std::size_t VP = V + 1;  // the same with a primitive member (one more type byte)
  auto objectMember = [](const Bytes& value) { return oneObject(BT::Object, 0, value.bytes()); };

  cases.push_back({"empty input", "", "expected the serialization header", 0});
  cases.push_back({"no header", Bytes().rec(RT::ClassWithId).i32(1).i32(1), "expected the serialization header", 0});
  // The major version follows the record byte and two 32-bit numbers, so it starts at 1 + 4 + 4 =
  // 9.
  cases.push_back({"version 2.0", Bytes().u8(0).i32(1).i32(-1).i32(2).i32(0).end(), "format version 1.0", 9});
  cases.push_back({"root id 0", Bytes().header(0).end(), "root id is 0", 1});
  cases.push_back({"unknown record type", Bytes().header().u8(0x20), "unknown record type 32", H});
  cases.push_back({"second header", Bytes().header().header(), "second serialization header", H});
  // Keeps the four value bytes and cuts off the message end, so the object is complete and the
  // error falls exactly at the end of the input.
  cases.push_back({"no message end", oneObject(BT::Primitive, kInt32, le32(5)).substr(0, VP + 4),
                   "expected a record or the message end", VP + 4});
  cases.push_back({"trailing bytes", oneObject(BT::Primitive, kInt32, le32(5)) + "xy", "after the message end", VP + 5});
  // That the root is missing is known only once all records are read, yet the error points back at
  // the root id in the header.
  cases.push_back({"root not defined", Bytes().header(5).oneMember(1, "C", "v", BT::Primitive, kInt32).i32(0).end(),
                   "root object id 5 is not defined", 1});
  // Id 99 could still be defined later, so this is refused only after the last record, and the
  // offset is that of the reference record. In the next case -1 can never be valid, and the offset
  // is that of the id itself, one byte further on.
  cases.push_back({"dangling reference", objectMember(Bytes().rec(RT::MemberReference).i32(99)),
                   "reference to object id 99", V});
  cases.push_back({"reference to id -1", objectMember(Bytes().rec(RT::MemberReference).i32(-1)),
                   "which no object can have", V + 1});
  cases.push_back({"duplicate id", objectMember(Bytes().rec(RT::BinaryObjectString).i32(1).str("x")),
                   "object id 1 is used twice", V});
  cases.push_back({"object id 0", objectMember(Bytes().rec(RT::BinaryObjectString).i32(0).str("x")),
                   "object id 0", V});
  cases.push_back({"member listed twice",
                   Bytes().header().rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(2).str("v").str("v"),
                   "lists member 'v' twice", H});
  // The count is checked against the bytes left before any member is read. It stands after the
  // record byte, the id and the two bytes of "C", at 1 + 4 + 2 = 7.
  cases.push_back({"huge member count", Bytes().header().rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(0x7fffffff),
                   "member count 2147483647 is more than the bytes left", H + 7});
  cases.push_back({"negative member count", Bytes().header().rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(-1),
                   "member count of 0 or more", H + 7});
  // The length is stored seven bits to a byte. Four full bytes give 28 bits, and the last byte
  // adds four more here, making 32. In the next case it adds three, so the length fits 31 bits but
  // exceeds the string limit.
  cases.push_back({"string length over 31 bits",
                   Bytes().header().rec(RT::BinaryObjectString).i32(1).raw("\xff\xff\xff\xff\x0f"), "does not fit 31 bits",
                   H + 5});
  cases.push_back({"string longer than the limit",
                   Bytes().header().rec(RT::BinaryObjectString).i32(1).raw("\xff\xff\xff\xff\x07"), "longer than the limit",
                   H + 5});
  cases.push_back({"string longer than the data", Bytes().header().rec(RT::BinaryObjectString).i32(1).u8(50).raw("abc"),
                   "expected a string (50 bytes), found 3 bytes left", H + 6});
  // The offset is that of the first bad byte, not of the string. The valid "a" moves it one
  // further than in the surrogate case below.
  cases.push_back({"overlong UTF-8", Bytes().header().rec(RT::BinaryObjectString).i32(1).str("a\xC0\x80").end(),
                   "not valid UTF-8", H + 7});
  cases.push_back({"UTF-8 surrogate", Bytes().header().rec(RT::BinaryObjectString).i32(1).str("\xED\xA0\x80").end(),
                   "not valid UTF-8", H + 6});
  cases.push_back({"huge array length", Bytes().header().rec(RT::ArraySingleObject).i32(1).i32(0x7fffffff),
                   "array length 2147483647", H + 5});
  // The space needed depends on the element size, so the check comes after the type byte, at 1 + 4
  // + 4 + 1 = 10. A thousand Int32 values take 4000 bytes and only a few are left.
  cases.push_back({"primitive array longer than the data",
                   Bytes().header().rec(RT::ArraySinglePrimitive).i32(1).i32(1000).u8(kInt32).i32(1).i32(2).end(),
                   "array of 1000 Int32 values needs more than", H + 10});
  // The run's record byte stands at H + 9 and its count at H + 10. The count is held against the
  // elements still open, so the run cannot write past the array.
  cases.push_back({"null run longer than the array",
                   Bytes().header().rec(RT::ArraySingleObject).i32(1).i32(2).rec(RT::ObjectNullMultiple256).u8(3).end(),
                   "run of 3 nulls is longer than the 2 elements left", H + 10});
  cases.push_back({"null run of 0", Bytes().header().rec(RT::ArraySingleObject).i32(1).i32(2).rec(RT::ObjectNullMultiple).i32(0),
                   "a run of 0 nulls", H + 10});
  cases.push_back({"null run in a class", objectMember(Bytes().rec(RT::ObjectNullMultiple256).u8(1)),
                   "runs of nulls belong in arrays", V});
  // A run of nulls fills a million elements with five bytes, so the bytes left cannot bound this
  // array's length. The element budget does, and it refuses the length before the run is read.
  cases.push_back({"null runs beyond the element budget",
                   Bytes().header().rec(RT::ArraySingleObject).i32(1).i32(1000000).rec(RT::ObjectNullMultiple).i32(1000000).end(),
                   "array length 1000000 is more than the element budget", H + 5});
  cases.push_back({"member type 9", Bytes().header().rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(1).str("v").u8(9),
                   "expected a member type (0-7), found 9", H + 13});
  // The values on both sides of the range 1 to 16, and the gap at 4 inside it.
  for (std::uint8_t p : {0, 4, 17, 18}) {
    cases.push_back({"primitive type", oneObject(BT::Primitive, p, le32(0)),
                     "primitive type (1-16 except 4)", H + 14});
  }
  cases.push_back({"array of rank 2",
                   Bytes().header().rec(RT::BinaryArray).i32(1).u8(0).i32(2).i32(1).i32(1).u8(0).u8(kInt32), "rank 2",
                   H + 6});
  cases.push_back({"rectangular array", Bytes().header().rec(RT::BinaryArray).i32(1).u8(2).i32(1), "array kind 2", H + 5});
  cases.push_back({"unknown metadata id", Bytes().header().rec(RT::ClassWithId).i32(1).i32(77), "metadata id 77", H + 5});
  // The type byte stands at H + 13 and "D" takes the next two bytes, so the unknown library id
  // starts at H + 16.
  cases.push_back({"undefined library",
                   Bytes().header().rec(RT::SystemClassWithMembersAndTypes).i32(1).str("C").i32(1).str("v").u8(4).str("D").i32(9),
                   "library id 9 is not defined", H + 16});
  // The first library record takes 1 + 4 + 2 = 7 bytes, so the second one's id is at H + 8.
  cases.push_back({"library defined twice", Bytes().header().library(2, "A").library(2, "B"), "library id 2 is defined twice",
                   H + 8});
  cases.push_back({"untyped unknown class", Bytes().header().rec(RT::SystemClassWithMembers).i32(1).str("Nope").i32(0),
                   "not a class this reader knows", H});
  cases.push_back({"untyped unknown member", Bytes().header().rec(RT::SystemClassWithMembers).i32(1).str("Pair").i32(1).str("z"),
                   "member 'z' is not one this reader knows", H});
  cases.push_back({"value outside any object", Bytes().header().rec(RT::MemberReference).i32(1),
                   "stands outside any object", H});
  cases.push_back({"message end inside an object", objectMember(Bytes().end()),
                   "message ends while member 'v' of C still expects a value", V});
  // Two value bytes and the message end make the three bytes left. The reader must see that this
  // is short of the four it needs instead of taking the end byte as data.
  cases.push_back({"truncated primitive member", oneObject(BT::Primitive, kInt32, "\x01\x02"),
                   "expected Int32 for member 'v' of C, found 3 bytes left", VP});
  cases.push_back({"bad Char", objectMember(Bytes().rec(RT::MemberPrimitiveTyped).u8(3).u8(0xFF)), "Char is not valid UTF-8",
                   V + 2});
  cases.push_back({"bad Decimal", objectMember(Bytes().rec(RT::MemberPrimitiveTyped).u8(5).str("12;3")),
                   "not a decimal number", V + 2});
  {
    Bytes deep;
    deep.header();
    // Each object opens as the value of the one before it and none is ever closed, so 70 of them
    // pass the limit of 64 levels.
    for (int i = 1; i <= 70; ++i) deep.oneMember(i, "C", "v", BT::Object);
    cases.push_back({"nesting too deep", deep, "nested inline deeper than 64 levels", std::nullopt});
  }
  {
    Bytes many;
    many.header();
    // Twenty small strings, each 1 + 4 + 2 = 7 bytes. The input is well formed, so only the
    // lowered limits can refuse it: ten records in one case, and 64 bytes in the other, where it
    // has 17 + 140 + 1 = 158.
    for (int i = 1; i <= 20; ++i) many.rec(RT::BinaryObjectString).i32(i).str("s");
    Limits small;
    small.maxRecords = 10;
    cases.push_back({"too many records", many.end(), "more than 10 records", std::nullopt, small});
    Limits tiny;
    tiny.maxBytes = 64;
    // Offset 0, because the size is refused before any record is read.
    cases.push_back({"file too large", many.end(), "more than the 64 a graph may take", 0, tiny});
  }
  return cases;
}

TEST(NrbfReader, RefusesMalformedInputWithTheOffsetAndWhatWasExpected) {
  const Schema schema = testSchema();
  for (const Refused& c : refusedCases()) {
    SCOPED_TRACE(c.name);
    try {
      read(c.bytes, schema, c.limits);
      // Reached only if read returns. An exception of another type is not caught below and fails
      // the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      if (c.offset) {
        EXPECT_EQ(e.offset(), *c.offset) << e.what();
      }
      // The offset may equal the size, since running out of input is reported just past the last
      // byte.
      EXPECT_LE(e.offset(), c.bytes.size());
    }
  }
}

TEST(NrbfReader, EveryTruncationIsRefused) {
  const std::string full = everyRecordKind();
  const Schema schema = testSchema();
  // Stops one short of the full length, which is valid input. The last byte is the message end, so
  // even the longest prefix is incomplete. Cuts inside a number, a string or a null run are all
  // covered, as is the empty input.
  for (std::size_t n = 0; n < full.size(); ++n) {
    EXPECT_THROW(read(std::string_view(full).substr(0, n), schema), Error) << "length " << n;
  }
}

}  // namespace
}  // namespace nrbf
