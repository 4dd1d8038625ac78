/*
 * Turns the promoted games' list into one serialized object graph and back, by two routes. The
 * graph functions describe the classes to the generic nrbf reader and writer; encodePromo and
 * readFixedLayout handle the same records directly, around the constant byte runs in Layout. Both
 * routes take their class descriptions from classes(). decodePromo tries the fixed layout first
 * and falls back to the graph, and PromoFile joins these functions to the file on disk.
 */
#include "game/promo/promo_codec.h"

#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "game/common/nrbf/fast_io.h"
#include "game/common/nrbf/mapping.h"
#include "game/common/nrbf/reader.h"
#include "game/common/nrbf/writer.h"
#include "game/state/profile_codec.h"

using nrbf::PrimitiveType;
using nrbf::TypeRef;
using nrbf::Value;

namespace {

// The promotion classes live in the same code library as the profile's.
std::string library() { return std::string(kProfileLibrary); }

TypeRef entryType() { return TypeRef::userClass("PromoDataSerializeableScript", library()); }
TypeRef entryArrayType() { return TypeRef::userClass("PromoDataSerializeableScript[]", library()); }

// Class and member names are written into the file, odd spellings included; respelling one here
// would stop existing files from matching.
nrbf::Schema::Members rootMembers() {
  return {{"PromoListList", TypeRef::systemClass(nrbf::listTypeName("PromoDataSerializeableScript", library()))}};
}

// The order counts: encodePromoGraph passes its values in this order, and encodePromo and
// readFixedLayout handle Id, gameLink and isPromoClicked in the same one. A new or moved member
// has to change in all of them.
nrbf::Schema::Members entryMembers() {
  return {{"Id", TypeRef::of(PrimitiveType::Int32)},
          {"gameLink", TypeRef::string()},
          {"isPromoClicked", TypeRef::of(PrimitiveType::Boolean)}};
}

// One set of descriptions serves the graph writer, the schema and the fixed layout, so the two
// routes cannot drift apart in their class records.
struct Classes {
  nrbf::ClassInfo root = nrbf::userClass("PromoDataSrialized", library(), rootMembers());
  nrbf::ClassInfo entry = nrbf::userClass("PromoDataSerializeableScript", library(), entryMembers());
  nrbf::ClassInfo list = nrbf::listClass("PromoDataSerializeableScript", library(), entryArrayType());
  TypeRef element = entryType();
};

// Kept for the whole run because the graph builder and the schema are handed the addresses or
// references of these objects; built on first use, so no other file's static objects need to exist
// before it.
const Classes& classes() {
  static const Classes c;
  return c;
}

nrbf::Schema makeSchema() {
  nrbf::Schema s;
  s.addClass("PromoDataSrialized", rootMembers());
  s.addClass("PromoDataSerializeableScript", entryMembers());
  s.addList("PromoDataSerializeableScript", entryArrayType());
  const Classes& c = classes();
  for (const nrbf::ClassInfo* info : {&c.root, &c.entry, &c.list}) s.addWritten(*info);
  return s;
}

}  // namespace

const nrbf::Schema& promoSchema() {
  static const nrbf::Schema schema = makeSchema();
  return schema;
}

// Built from the inside out: the entries first, then the list that holds them, then the root that
// holds the list, since each step needs the values made by the one before.
std::string encodePromoGraph(const PromoDataSrialized& promo) {
  const Classes& c = classes();
  nrbf::GraphBuilder b;
  std::vector<Value> entries;
  entries.reserve(promo.PromoListList.size());
  for (const auto& e : promo.PromoListList) {
    entries.push_back(Value::object(
        b.addClass(&c.entry, {Value::int32(e.Id), b.string(e.gameLink), Value::boolean(e.isPromoClicked)})));
  }
  Value list = b.list(&c.list, c.element, std::move(entries));
  return nrbf::write(b.take(b.addClass(&c.root, {list})));
}

PromoDataSrialized decodePromoGraph(std::string_view bytes) {
  const nrbf::Graph g = nrbf::read(bytes, promoSchema());
  const nrbf::ClassReader r(g, Value::object(g.root), "PromoDataSrialized", "PromoDataSrialized");
  PromoDataSrialized promo;
  auto entries = r.list("PromoListList", classes().element);
  promo.PromoListList.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const nrbf::ClassReader er(g, entries[i], "PromoDataSerializeableScript",
                               "PromoDataSrialized.PromoListList", i);
    auto& e = promo.PromoListList.emplace_back();
    er.get("Id", e.Id);
    er.get("gameLink", e.gameLink);
    er.get("isPromoClicked", e.isPromoClicked);
  }
  return promo;
}

// The fixed layout: the root 1, the library 2, the list 3, its array 4, the
// entries from 5, then each distinct link text as a string object where it is
// first used, referenced by later entries that share it. Files laid out
// otherwise go to the generic reader.
namespace {

using nrbf::ByteCursor;
using nrbf::ByteSink;
using nrbf::RecordType;

constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstEntryId = 5;

// The byte runs that do not depend on the data. The numbers that vary are written between them:
// size and _version after list, the array's length between arrayHead and element, an entry's id
// before entryClass.
struct Layout {
  std::string head;        // header, library, root record, its list member as reference 3
  std::string list;        // list 3's record up to _size, _items as reference 4
  std::string arrayHead;   // array 4 up to its length
  std::string element;     // its element type
  std::string entryClass;  // an entry's class record after its id
};

// Writes the runs with the same nrbf helpers and class descriptions as the rest of the codec. The
// ids 1, 3 and 4 are fixed here, so kFirstEntryId has to stay the next free one.
Layout makeLayout() {
  const Classes& c = classes();
  Layout l;
  ByteSink head(l.head);
  nrbf::header(head);
  head.record(RecordType::BinaryLibrary);
  head.i32(kLibraryId);
  head.string(library());
  head.record(RecordType::ClassWithMembersAndTypes);
  head.i32(1);
  nrbf::classMetadata(head, c.root, kLibraryId);
  head.record(RecordType::MemberReference);
  head.i32(3);
  ByteSink list(l.list);
  list.record(RecordType::SystemClassWithMembersAndTypes);
  list.i32(3);
  nrbf::classMetadata(list, c.list, kLibraryId);
  list.record(RecordType::MemberReference);
  list.i32(4);
  ByteSink array(l.arrayHead);
  array.record(RecordType::BinaryArray);
  array.i32(4);
  array.u8(0);  // single
  // One dimension; its length is left out because it differs from file to file.
  array.i32(1);
  ByteSink element(l.element);
  element.u8(static_cast<std::uint8_t>(nrbf::BinaryType::Class));
  element.string("PromoDataSerializeableScript");
  element.i32(kLibraryId);
  ByteSink entry(l.entryClass);
  nrbf::classMetadata(entry, c.entry, kLibraryId);
  return l;
}

const Layout& layout() {
  static const Layout l = makeLayout();
  return l;
}

// An empty result means only that the bytes are not in this layout, not that they are damaged.
// Runs of reads go by before ok() is tested, but a number from the file is tested before it sizes
// or indexes anything.
std::optional<PromoDataSrialized> readFixedLayout(std::string_view bytes, const nrbf::Limits& limits) {
  if (bytes.size() > limits.maxBytes) return std::nullopt;
  const Layout& l = layout();
  ByteCursor c(bytes);
  c.expect(l.head);
  c.expect(l.list);
  const std::int32_t size = c.i32();
  c.i32();  // _version
  // Refuses a count that the remaining bytes could not hold before anything is allocated for it.
  // The 8 is a loose lower bound: an entry takes 5 bytes for its array slot and at least 19 for
  // its own record.
  if (!c.ok() || size < 0 || static_cast<std::size_t>(size) > c.left() / 8) return std::nullopt;
  const auto entries = static_cast<std::size_t>(size);
  // A deliberately high estimate: 10 entries count as 2 * (8 + 20) = 56 records. A file it puts
  // over the limit is left to the generic reader.
  if (2 * (8 + 2 * entries) > limits.maxRecords) return std::nullopt;
  c.expect(l.arrayHead);
  // The array's length is the capacity the writer's list had: ours
  // (listCapacity) or any other, at least the list's size.
  const std::int32_t length = c.i32();
  if (!c.ok() || length < 0 || static_cast<std::size_t>(length) < entries) return std::nullopt;
  const auto capacity = static_cast<std::size_t>(length);
  // The capacity needs its own bound, since a long run of empty slots takes hardly any bytes.
  // Capacity 4 with 3 entries counts as 2 * (8 + 4 + 9) = 42 slots.
  if (2 * (8 + capacity + 3 * entries) > nrbf::slotBudget(limits, bytes.size())) return std::nullopt;
  c.expect(l.element);
  for (std::size_t i = 0; i < entries && c.ok(); ++i) {
    c.expectRecord(RecordType::MemberReference);
    c.expectI32(kFirstEntryId + static_cast<std::int32_t>(i));
  }
  c.nullSlots(capacity - entries);
  PromoDataSrialized promo;
  promo.PromoListList.resize(entries);
  // Ids of the link texts met so far, in the order they were written.
  std::vector<std::string_view> texts;
  // Text ids go on where the entry ids end: 3 entries take 5, 6 and 7, so the first link text must
  // be 8.
  auto nextId = kFirstEntryId + static_cast<std::int32_t>(entries);
  for (std::size_t i = 0; i < entries && c.ok(); ++i) {
    const auto id = kFirstEntryId + static_cast<std::int32_t>(i);
    // The first entry carries the class's description; later ones name that entry's id instead of
    // repeating it.
    if (i == 0) {
      c.expectRecord(RecordType::ClassWithMembersAndTypes);
      c.expectI32(id);
      c.expect(l.entryClass);
    } else {
      c.expectRecord(RecordType::ClassWithId);
      c.expectI32(id);
      c.expectI32(kFirstEntryId);
    }
    auto& e = promo.PromoListList[i];
    e.Id = c.i32();
    if (c.left() < 1) return std::nullopt;
    // Looks at the next record's kind without moving the cursor; the test above keeps the index
    // inside the bytes. A null link is neither of the two kinds handled here, so such a file goes
    // to the generic reader.
    const std::int32_t record = static_cast<unsigned char>(bytes[bytes.size() - c.left()]);
    if (record == static_cast<std::int32_t>(RecordType::BinaryObjectString)) {
      c.expectRecord(RecordType::BinaryObjectString);
      c.expectI32(nextId++);
      std::string_view text = c.asciiString(limits.maxStringBytes);
      texts.push_back(text);
      e.gameLink.assign(text);
    } else {
      c.expectRecord(RecordType::MemberReference);
      const std::int32_t ref = c.i32();
      // With 3 entries, reference 9 gives 9 - 5 - 3 = 1, the second text. Only texts already read
      // are in the list, so a reference to a later one is refused.
      const std::int32_t index = ref - kFirstEntryId - static_cast<std::int32_t>(entries);
      if (index < 0 || static_cast<std::size_t>(index) >= texts.size()) return std::nullopt;
      e.gameLink.assign(texts[static_cast<std::size_t>(index)]);
    }
    e.isPromoClicked = c.boolean();
  }
  c.expectRecord(RecordType::MessageEnd);
  if (!c.atEnd()) return std::nullopt;
  return promo;
}

}  // namespace

std::string encodePromo(const PromoDataSrialized& promo) {
  const Layout& l = layout();
  const std::size_t entries = promo.PromoListList.size(), capacity = nrbf::listCapacity(entries);
  std::string out;
  // An estimate that saves regrowth; link texts are not measured, so long ones can still make the
  // string grow.
  out.reserve(l.head.size() + l.list.size() + l.entryClass.size() + 64 + 5 * capacity + 24 * entries);
  ByteSink s(out);
  s.bytes(l.head);
  s.bytes(l.list);
  s.i32(static_cast<std::int32_t>(entries));
  // This second number is the list's _version, which equals the size for a list filled by one add
  // per entry. The reader accepts any value.
  s.i32(static_cast<std::int32_t>(entries));
  s.bytes(l.arrayHead);
  s.i32(static_cast<std::int32_t>(capacity));
  s.bytes(l.element);
  for (std::size_t i = 0; i < entries; ++i) {
    s.record(RecordType::MemberReference);
    s.i32(kFirstEntryId + static_cast<std::int32_t>(i));
  }
  s.nullRun(capacity - entries);
  // Equal link texts are one string object, written once and referenced after.
  std::unordered_map<std::string_view, std::int32_t> textIds;
  auto nextId = kFirstEntryId + static_cast<std::int32_t>(entries);
  for (std::size_t i = 0; i < entries; ++i) {
    const auto id = kFirstEntryId + static_cast<std::int32_t>(i);
    if (i == 0) {
      s.record(RecordType::ClassWithMembersAndTypes);
      s.i32(id);
      s.bytes(l.entryClass);
    } else {
      s.record(RecordType::ClassWithId);
      s.i32(id);
      s.i32(kFirstEntryId);
    }
    const auto& e = promo.PromoListList[i];
    s.i32(e.Id);
    // For links A, B, A the entries are 5 to 7, A is written as 8 and B as 9, and the third entry
    // refers to 8. The id advances only for a new text. The map's keys point into promo, which
    // outlives it.
    auto [it, fresh] = textIds.emplace(e.gameLink, nextId);
    if (fresh) {
      s.record(RecordType::BinaryObjectString);
      s.i32(nextId++);
      s.string(e.gameLink);
    } else {
      s.record(RecordType::MemberReference);
      s.i32(it->second);
    }
    s.boolean(e.isPromoClicked);
  }
  s.record(RecordType::MessageEnd);
  return out;
}

// Since the direct reading reports a mismatch by an empty result, errors about the content come
// from the generic reader.
PromoDataSrialized decodePromo(std::string_view bytes) {
  if (auto promo = readFixedLayout(bytes, nrbf::Limits{})) return std::move(*promo);
  return decodePromoGraph(bytes);
}

std::optional<PromoDataSrialized> decodePromoDirect(std::string_view bytes) {
  return readFixedLayout(bytes, nrbf::Limits{});
}

PromoFile::PromoFile(kv::Log& log) : file_(log, "Promodata.Gd") {}

PromoLoad PromoFile::load(const std::string& path) {
  PromoLoad result;
  nrbf::FileLoad f = file_.load(path, [&](std::string_view bytes) { result.promo = decodePromo(bytes); });
  result.status = f.status;
  // Callers get an empty list with every status but Loaded, whatever the decoding left behind.
  if (f.status != nrbf::LoadStatus::Loaded) result.promo = PromoDataSrialized{};
  result.error = std::move(f.error);
  result.keptAs = std::move(f.keptAs);
  return result;
}

kv::FileResult PromoFile::save(const std::string& path, const PromoDataSrialized& promo) {
  const std::string bytes = encodePromo(promo);
  // Decodes the written bytes and encodes them again; comparing bytes also catches a difference in
  // layout, not just in values.
  return file_.save(path, bytes, [](std::string_view written) {
    if (encodePromo(decodePromo(written)) != written)
      throw std::runtime_error("the promotion data reads back with different values");
  });
}
