/*
 * Parses a serialized byte stream into a Graph in one forward pass, without recursion. Reader::run
 * checks the header and then loops: a stack of frames tracks the objects still being filled, and
 * the top frame decides whether the next bytes are a bare primitive or a record. Finished values
 * go into the top frame's next slot, and a new object fills its parent's slot before it is opened
 * itself. References are noted and linked after the message end, when the ids are known. Counts,
 * nesting and total slots are checked against limits, and bad input throws an Error with its byte
 * offset.
 */
#include "game/common/nrbf/reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>

namespace nrbf {

// Fixed-size values are copied straight from the little-endian file.
static_assert(std::endian::native == std::endian::little);

// what() carries the position and detail_ does not: offset 12 with message "x" reads "byte 12: x",
// while detail_ stays "x".
Error::Error(std::size_t offset, const std::string& message)
    : std::runtime_error("byte " + std::to_string(offset) + ": " + message), offset_(offset), detail_(message) {}

namespace {

// Checks a UTF-8 sequence strictly: no overlong forms, no surrogates, nothing
// above U+10FFFF. Returns the offset of the first bad byte, or npos.
std::size_t firstInvalidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Plain ASCII, eight bytes at a time.
    while (s.size() - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, 8);
      // The mask picks the top bit of each of the eight bytes; one set bit means a non-ASCII byte,
      // and the byte-wise code below takes over.
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i == s.size()) break;
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    std::size_t n;
    std::uint32_t cp;
    // C0 and C1 are left out because they could only start overlong forms, and the ranges below
    // stop at F4 because higher leads exceed U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
      n = 2;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4;
      cp = b & 0x07u;
    } else {
      return i;
    }
    // A sequence cut off by the end of the text is bad at its lead byte; this test also keeps the
    // loop below inside the view.
    if (s.size() - i < n) return i;
    for (std::size_t k = 1; k < n; ++k) {
      auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return i;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // Two-byte forms need no minimum test, since C2 already starts at 0x80. Longer ones can still
    // be overlong, for example E0 80 80, which decodes to 0.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += n;
  }
  return std::string_view::npos;
}

// Ids to indexes: a plain vector for the small positive ids writers use
// (bounded by the input's size), a hash map for the rest.
class IdTable {
 public:
  explicit IdTable(std::size_t denseLimit) : denseLimit_(denseLimit) {}

  // The pointer leads into the table's own storage, so use it before the next insert or assign.
  const std::uint32_t* find(std::int32_t id) const {
    if (isDense(id)) {
      auto i = static_cast<std::size_t>(id);
      return i < dense_.size() && dense_[i] != kEmpty ? &dense_[i] : nullptr;
    }
    auto it = sparse_.find(id);
    return it == sparse_.end() ? nullptr : &it->second;
  }
  // Returns false if the id is taken.
  bool insert(std::int32_t id, std::uint32_t value) {
    if (find(id)) return false;
    assign(id, value);
    return true;
  }
  // Unlike insert, this replaces an existing entry.
  void assign(std::int32_t id, std::uint32_t value) {
    if (isDense(id)) {
      auto i = static_cast<std::size_t>(id);
      // The table at least doubles, starting from 64 entries and capped at denseLimit_. Id 100 in
      // a 64-entry table grows it to 128 if the limit allows; isDense guarantees that the cap
      // still leaves room for i.
      if (i >= dense_.size())
        dense_.resize(std::min(std::max({i + 1, 2 * dense_.size(), std::size_t{64}}), denseLimit_), kEmpty);
      dense_[i] = value;
    } else {
      sparse_[id] = value;
    }
  }

 private:
  static constexpr std::uint32_t kEmpty = ~0u;
  // Zero, negative and large ids go to the hash map, so one huge id in a small file cannot force a
  // huge vector.
  bool isDense(std::int32_t id) const { return id > 0 && static_cast<std::size_t>(id) < denseLimit_; }
  std::size_t denseLimit_;
  std::vector<std::uint32_t> dense_;
  std::unordered_map<std::int32_t, std::uint32_t> sparse_;
};

// A name that occurs twice in the list, or nullptr.
const std::string* repeatedName(const std::vector<std::string>& names) {
  // Short lists are compared pair by pair without allocating; longer ones are sorted, because the
  // number of pairs grows with the square of the length.
  if (names.size() <= 32) {
    for (std::size_t i = 0; i < names.size(); ++i)
      for (std::size_t j = i + 1; j < names.size(); ++j)
        if (names[i].size() == names[j].size() && names[i] == names[j]) return &names[i];
    return nullptr;
  }
  std::vector<const std::string*> sorted;
  sorted.reserve(names.size());
  for (const auto& n : names) sorted.push_back(&n);
  // Sorting pointers leaves the caller's member order alone and puts equal names next to each
  // other.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return *a < *b; });
  for (std::size_t i = 1; i < sorted.size(); ++i)
    if (*sorted[i] == *sorted[i - 1]) return sorted[i];
  return nullptr;
}

// A little-endian value of 1, 2, 4 or 8 bytes (sizes the compiler can inline).
std::uint64_t load(const char* p, std::size_t n) {
  // Anything other than 1, 2 or 4 is read as 8 bytes, so the caller must have checked that p has
  // that many.
  switch (n) {
    case 1: return static_cast<unsigned char>(*p);
    case 2: {
      std::uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      std::uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      std::uint64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
}

// Returns 0 for a byte that cannot start a sequence. The ranges must agree with those in
// firstInvalidUtf8.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

class Reader {
 public:
  // The id tables' dense range follows the input size, since a file that numbers its objects from
  // 1 has fewer objects than bytes.
  Reader(std::string_view in, const Schema& schema, const Limits& limits)
      : in_(in), schema_(schema), limits_(limits), byId_(in.size() + 64), metadata_(in.size() + 64),
        libraryIds_(in.size() + 64) {
    // This budget is shared by the whole graph; takeSlots draws on it before storage for members
    // or elements is reserved.
    slotBudget_ = slotBudget(limits, in.size());
    // Room for what a typical file holds; more grows as records arrive.
    graph_.objects.reserve(std::min<std::size_t>(in.size() / 64 + 8, 1024));
    refs_.reserve(32);
    stack_.reserve(8);
  }

  // Call once per Reader: it consumes the input and moves the graph out at the end.
  Graph run() {
    if (in_.size() > limits_.maxBytes)
      throw Error(0, "the file is " + std::to_string(in_.size()) + " bytes, more than the " +
                         std::to_string(limits_.maxBytes) + " a graph may take");
    const std::int32_t rootId = header();
    for (;;) {
      if (!stack_.empty()) {
        Frame& f = stack_.back();
        // Full frames are removed before anything else is read, so when a nested object ends,
        // several finished parents can close in a row.
        if (f.next == f.count) {
          stack_.pop_back();
          continue;
        }
        // A primitive member or element is its raw bytes, without a record.
        const bool raw = f.memberTypes ? f.memberTypes[f.next].binaryType == BinaryType::Primitive
                                       : f.elementType == BinaryType::Primitive;
        if (raw) {
          const PrimitiveType t = f.memberTypes ? f.memberTypes[f.next].primitive : f.elementPrimitive;
          // Char and Decimal vary in length but take at least one byte, hence the minimum of 1.
          // Checking here lets the message name the slot that lacks its value.
          if (left() < std::max<std::size_t>(1, fixedSize(t)))
            fail(pos_, "expected " + std::string(toString(t)) + " for " + describeSlot() + ", found " +
                           (left() == 0 ? std::string("the end of the data") : std::to_string(left()) + " bytes left"));
          put(rawPrimitive(t));
          continue;
        }
      }
      // Without an open object, or with a slot that is not primitive, the next byte starts a
      // record.
      if (record()) break;
    }
    if (pos_ != in_.size())
      fail(pos_, "expected the end of the data after the message end, found " + std::to_string(in_.size() - pos_) +
                     " more bytes");
    // References may name objects that come later in the file, so they are linked only now. If
    // slot 2 of object 0 refers to id 7 and id 7 became index 3, the null stored there is replaced
    // by a link to index 3.
    for (const auto& r : refs_) {
      const std::uint32_t* index = byId_.find(r.id);
      if (!index) fail(r.offset, "reference to object id " + std::to_string(r.id) + ", which the file does not define");
      graph_.objects[r.object].values[r.slot] = Value::object(*index);
    }
    const std::uint32_t* root = byId_.find(rootId);
    // Offset 1 is where the root id stands, right after the header's type byte.
    if (!root) fail(1, "the root object id " + std::to_string(rootId) + " is not defined in the file");
    graph_.root = *root;
    return std::move(graph_);
  }

 private:
  // An object whose values are being read.
  struct Frame {
    std::uint32_t object;
    // Equals the number of values the object already holds, so it is both the slot being filled
    // and the progress towards count.
    std::uint32_t next;
    std::uint32_t count;
    const TypeRef* memberTypes;  // a class's (they live in its ClassInfo); nullptr for an array
    BinaryType elementType;      // an array's
    PrimitiveType elementPrimitive;
  };
  // A slot that refers to an object by id. It holds an index and not a pointer, because the
  // objects vector can move while it grows.
  struct PendingRef {
    std::uint32_t object;
    std::uint32_t slot;
    std::int32_t id;
    std::size_t offset;
  };

  [[noreturn]] void fail(std::size_t at, const std::string& message) const { throw Error(at, message); }

  std::size_t left() const { return in_.size() - pos_; }

  void need(std::size_t n, std::string_view what) const {
    if (left() < n) [[unlikely]]
      missing(n, what);
  }
  [[noreturn]] void missing(std::size_t n, std::string_view what) const {
    fail(pos_, "expected " + std::string(what) + " (" + std::to_string(n) + " bytes), found " +
                   (left() == 0 ? std::string("the end of the data") : std::to_string(left()) + " bytes left"));
  }

  // Assembles the value from the lowest byte up: 2C 01 gives 0x2C + 0x01 * 256 = 300. n must not
  // exceed 8.
  std::uint64_t fixed(std::size_t n, std::string_view what) {
    need(n, what);
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  std::uint8_t u8(std::string_view what) { return static_cast<std::uint8_t>(fixed(1, what)); }
  std::int32_t i32(std::string_view what) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(fixed(4, what)));
  }
  // A count that must be at least 0 and is checked against a bound.
  std::uint32_t count(std::string_view what, std::size_t bound, std::string_view boundText) {
    // The position is saved before the read, so that errors point at the count and not at the byte
    // after it.
    const std::size_t at = pos_;
    std::int32_t n = i32(what);
    if (n < 0) fail(at, "expected " + std::string(what) + " of 0 or more, found " + std::to_string(n));
    if (static_cast<std::size_t>(n) > bound)
      fail(at, std::string(what) + " " + std::to_string(n) + " is more than " + std::string(boundText) + " (" +
                   std::to_string(bound) + ")");
    return static_cast<std::uint32_t>(n);
  }

  // The length comes first, seven bits per byte with the lowest group first, and a set top bit
  // means more follow. AC 02 is 0x2C + 2 * 128 = 300.
  std::string string(std::string_view what) {
    const std::size_t at = pos_;
    std::uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      std::uint8_t b = u8(what);
      // The fifth byte can add only three bits to the 28 already read. The test also rejects a set
      // continuation bit there, so the loop ends after at most five bytes.
      if (shift == 28 && b > 0x07) fail(at, "the length of " + std::string(what) + " does not fit 31 bits");
      length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // The limit and the bytes left are both checked before the text is copied, so a false length
    // cannot cause a large allocation.
    if (length > limits_.maxStringBytes)
      fail(at, std::string(what) + " of " + std::to_string(length) + " bytes is longer than the limit of " +
                   std::to_string(limits_.maxStringBytes));
    need(length, what);
    std::string_view text = in_.substr(pos_, length);
    std::size_t bad = firstInvalidUtf8(text);
    if (bad != std::string_view::npos) fail(pos_ + bad, std::string(what) + " is not valid UTF-8");
    pos_ += length;
    return std::string(text);
  }

  std::int32_t header() {
    std::uint8_t type = u8("the serialization header");
    if (type != static_cast<std::uint8_t>(RecordType::SerializationHeader))
      fail(0, "expected the serialization header (record type 0), found record type " + std::to_string(type));
    std::int32_t rootId = i32("the root id");
    // The header id has to be present, but its value is not used.
    i32("the header id");
    std::size_t at = pos_;
    std::int32_t major = i32("the major version");
    std::int32_t minor = i32("the minor version");
    if (major != 1 || minor != 0)
      fail(at, "expected format version 1.0, found " + std::to_string(major) + "." + std::to_string(minor));
    if (rootId == 0) fail(1, "the root id is 0");
    return rootId;
  }

  // Needs an open frame with a slot still to fill, because it names the member or element at
  // f.next.
  std::string describeSlot() const {
    const Frame& f = stack_.back();
    const Object& o = graph_.objects[f.object];
    if (o.kind == Object::Kind::Class)
      return "member '" + o.classInfo->memberNames[f.next] + "' of " + o.classInfo->name;
    return "element " + std::to_string(f.next) + " of the array with id " + std::to_string(o.id);
  }

  void takeSlots(std::size_t n, std::size_t at) {
    // slots_ never exceeds slotBudget_, so the subtraction cannot wrap; adding n to slots_ first
    // could.
    if (n > slotBudget_ - slots_)
      fail(at, "the graph would hold more than " + std::to_string(slotBudget_) +
                   " member values and array elements, more than a file of this size can hold");
    slots_ += n;
  }

  Value rawPrimitive(PrimitiveType t) {
    const std::size_t at = pos_;
    switch (t) {
      case PrimitiveType::Boolean: {
        // Nonzero bytes are normalised to 1, so Boolean values compare equal by their bits.
        std::uint8_t b = u8("Boolean");
        return Value::primitive(t, b != 0 ? 1 : 0);
      }
      case PrimitiveType::Char: {
        // The lead byte must be there before its value can tell how many more bytes to ask for.
        need(1, "Char");
        std::size_t n = utf8Length(static_cast<unsigned char>(in_[pos_]));
        if (n == 0) fail(at, "a Char is not valid UTF-8");
        need(n, "Char");
        std::string_view seq = in_.substr(pos_, n);
        if (firstInvalidUtf8(seq) != std::string_view::npos) fail(at, "a Char is not valid UTF-8");
        // The shift keeps the lead's payload bits: n = 2 masks with 0x1F, 3 with 0x0F and 4 with
        // 0x07.
        std::uint32_t cp = n == 1 ? static_cast<unsigned char>(seq[0]) : static_cast<unsigned char>(seq[0]) & (0x7Fu >> n);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(seq[k]) & 0x3Fu);
        pos_ += n;
        return Value::primitive(t, cp);
      }
      case PrimitiveType::Decimal: {
        std::string text = string("a Decimal");
        // This checks the characters alone, not their order; the text is kept as it stands.
        if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string::npos)
          fail(at, "a Decimal is not a decimal number");
        graph_.decimals.push_back(std::move(text));
        // The value holds the text's position in decimals, which is why the push comes first.
        return Value::primitive(t, graph_.decimals.size() - 1);
      }
      default: {
        const std::size_t n = fixedSize(t);
        if (left() < n) [[unlikely]]
          missing(n, toString(t));
        const char* p = in_.data() + pos_;
        pos_ += n;
        return Value::primitive(t, load(p, n));
      }
    }
  }

  PrimitiveType primitiveType(std::string_view what) {
    const std::size_t at = pos_;
    std::uint8_t t = u8(what);
    if (!isValidPrimitive(t)) fail(at, "expected " + std::string(what) + " (1-16 except 4), found " + std::to_string(t));
    return static_cast<PrimitiveType>(t);
  }

  // Libraries must be defined before a class names them, unlike object references, which may point
  // ahead.
  const std::string& library(std::int32_t id, std::size_t at) const {
    const std::uint32_t* index = libraryIds_.find(id);
    if (!index) fail(at, "library id " + std::to_string(id) + " is not defined before its use");
    return libraries_[*index];
  }

  // One BinaryType with its additional information.
  TypeRef typeEntry(BinaryType bt) {
    TypeRef t;
    t.binaryType = bt;
    switch (bt) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: t.primitive = primitiveType("a primitive type"); break;
      case BinaryType::SystemClass: t.className = string("a class name"); break;
      case BinaryType::Class: {
        t.className = string("a class name");
        std::size_t at = pos_;
        t.library = library(i32("a library id"), at);
        break;
      }
      // The remaining kinds carry no additional information, so nothing is read for them.
      default: break;
    }
    return t;
  }

  BinaryType binaryType() {
    const std::size_t at = pos_;
    std::uint8_t b = u8("a member type");
    // Checked before the cast, so the switch in typeEntry sees only the listed kinds.
    if (b > 7) fail(at, "expected a member type (0-7), found " + std::to_string(b));
    return static_cast<BinaryType>(b);
  }

  // Stores a value in the open object's next slot.
  void put(Value v) {
    Frame& f = stack_.back();
    graph_.objects[f.object].values.push_back(v);
    ++f.next;
  }

  void requireSlot(std::size_t at, RecordType rt) const {
    if (stack_.empty())
      fail(at, "a " + std::string(toString(rt)) + " record stands outside any object (expected an object record)");
  }

  // Creates an object; an object met while another is open is that one's value.
  std::uint32_t newObject(Object o, std::size_t at) {
    if (o.id == 0) fail(at, "object id 0 is not a valid id");
    if (graph_.objects.size() >= limits_.maxRecords) fail(at, "too many objects");
    const auto index = static_cast<std::uint32_t>(graph_.objects.size());
    // Negative ids are accepted but not registered: they may repeat, and no reference can reach
    // them, because record() rejects references to ids of 0 or below.
    if (o.id > 0 && !byId_.insert(o.id, index)) fail(at, "object id " + std::to_string(o.id) + " is used twice");
    o.offset = at;
    graph_.objects.push_back(std::move(o));
    // The parent's slot is filled before the caller opens the new object, while the parent is
    // still the top frame. Reversed, the object would be stored inside itself.
    if (!stack_.empty()) put(Value::object(index));
    return index;
  }

  void open(std::uint32_t index, std::uint32_t slots, std::size_t at) {
    // An object without slots is complete already and needs no frame.
    if (slots == 0) return;
    if (stack_.size() >= limits_.maxDepth)
      fail(at, "objects are nested inline deeper than " + std::to_string(limits_.maxDepth) + " levels");
    const Object& o = graph_.objects[index];
    // The pointer to the member types stays valid while reading, because each ClassInfo read here
    // sits in its own allocation and a schema class belongs to the schema.
    if (o.kind == Object::Kind::Class)
      stack_.push_back({index, 0, slots, o.classInfo->memberTypes.data(), BinaryType::Object, PrimitiveType::Int32});
    else
      stack_.push_back({index, 0, slots, nullptr, o.elementType.binaryType, o.elementType.primitive});
  }

  // Non-throwing reads for writtenClass: false when the data ends first.
  bool peekU8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = static_cast<std::uint8_t>(in_[pos_++]);
    return true;
  }
  bool peekI32(std::int32_t& v) {
    if (left() < 4) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(load(in_.data() + pos_, 4)));
    pos_ += 4;
    return true;
  }
  // The same length coding as in string(), but the result is a view into the input and nothing is
  // allocated. It skips the UTF-8 check, because matchWritten compares the text with known names.
  bool peekString(std::string_view& v) {
    std::uint32_t length = 0;
    std::uint8_t b = 0;
    for (int shift = 0;; shift += 7) {
      if (!peekU8(b) || (shift == 28 && b > 0x07)) return false;
      length |= static_cast<std::uint32_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    // The length is compared with the bytes left before pos_ moves, so the view cannot run past
    // the input.
    if (length > left()) return false;
    v = in_.substr(pos_, length);
    pos_ += length;
    return true;
  }
  // Compares library names, not ids, because ids are local to each file.
  bool peekLibrary(const std::string& expected) {
    std::int32_t id = 0;
    if (!peekI32(id)) return false;
    const std::uint32_t* index = libraryIds_.find(id);
    return index && libraries_[*index] == expected;
  }

  // The rest of a typed class record (name, members, types, library), if it
  // is exactly a class the schema holds as our writer writes it; otherwise
  // nullptr with nothing consumed. The schema's names are known to be valid.
  const ClassInfo* writtenClass(RecordType rt) {
    if (rt != RecordType::SystemClassWithMembersAndTypes && rt != RecordType::ClassWithMembersAndTypes) return nullptr;
    const std::size_t start = pos_;
    const ClassInfo* k = matchWritten(rt == RecordType::ClassWithMembersAndTypes);
    // A failed match may have read part of the record, so the position goes back and classRecord
    // parses it again in full.
    if (!k) pos_ = start;
    return k;
  }

  // Follows the record's layout step by step and stops at the first difference. The caller
  // restores the position, so the early returns need no cleanup.
  const ClassInfo* matchWritten(bool withLibrary) {
    std::string_view name;
    if (!peekString(name)) return nullptr;
    const ClassInfo* k = schema_.written(name);
    std::int32_t n = 0;
    // A record with a library matches only a class that has one, and the reverse; the member count
    // must agree too.
    if (!k || withLibrary == k->library.empty() || !peekI32(n) ||
        n != static_cast<std::int32_t>(k->memberNames.size()))
      return nullptr;
    std::string_view member;
    for (const auto& m : k->memberNames)
      if (!peekString(member) || member != m) return nullptr;
    // The kinds of all members come first as one block, followed by the additional information of
    // those that have some, hence two passes over memberTypes.
    std::uint8_t b = 0;
    for (const auto& t : k->memberTypes)
      if (!peekU8(b) || b != static_cast<std::uint8_t>(t.binaryType)) return nullptr;
    std::string_view className;
    for (const auto& t : k->memberTypes) {
      switch (t.binaryType) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
          if (!peekU8(b) || b != static_cast<std::uint8_t>(t.primitive)) return nullptr;
          break;
        case BinaryType::SystemClass:
          if (!peekString(className) || className != t.className) return nullptr;
          break;
        case BinaryType::Class:
          if (!peekString(className) || className != t.className || !peekLibrary(t.library)) return nullptr;
          break;
        default: break;
      }
    }
    if (withLibrary && !peekLibrary(k->library)) return nullptr;
    return k;
  }

  // Settles the class information first, in one of three ways: reused by metadata id, matched
  // against the schema, or read in full. Then it creates the object and opens it for its member
  // values, which the main loop reads.
  void classRecord(RecordType rt, std::size_t at) {
    Object o;
    o.kind = Object::Kind::Class;
    o.id = i32("an object id");
    if (rt == RecordType::ClassWithId) {
      std::size_t mat = pos_;
      std::int32_t meta = i32("a metadata id");
      // Only records that carry their own metadata are entered here, so the id of an object that
      // was itself made by ClassWithId is refused.
      const std::uint32_t* index = metadata_.find(meta);
      if (!index) fail(mat, "metadata id " + std::to_string(meta) + " names no earlier class record");
      o.classInfo = metaClasses_[*index];
    } else if (const ClassInfo* known = writtenClass(rt)) {
      takeSlots(known->memberNames.size(), at);
      // The object points at the schema's own ClassInfo, so the schema must live as long as the
      // graph is used.
      o.classInfo = known;
    } else {
      auto info = std::make_unique<ClassInfo>();
      info->name = string("a class name");
      // A member name takes at least its length byte, so a count above the bytes left cannot be
      // genuine and is refused before the reserve.
      std::uint32_t n = count("a member count", left(), "the bytes left");
      takeSlots(n, pos_);
      info->memberNames.reserve(n);
      for (std::uint32_t i = 0; i < n; ++i) info->memberNames.push_back(string("a member name"));
      // Members are found by name later, so a second one of the same name could not be reached
      // that way.
      if (const std::string* twice = repeatedName(info->memberNames))
        fail(at, "class " + info->name + " lists member '" + *twice + "' twice");
      const bool typed = rt == RecordType::SystemClassWithMembersAndTypes || rt == RecordType::ClassWithMembersAndTypes;
      if (typed) {
        need(n, "the member types");
        kinds_.clear();
        // The kinds must be collected first, because their additional information starts only
        // after the last kind byte.
        for (std::uint32_t i = 0; i < n; ++i) kinds_.push_back(binaryType());
        info->memberTypes.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) info->memberTypes.push_back(typeEntry(kinds_[i]));
      } else {
        // Without types in the record, the schema must supply them: they decide which members are
        // raw bytes. The file's member order is kept and only the types are looked up.
        const Schema::Members* known = schema_.membersOf(info->name);
        if (!known)
          fail(at, "class " + info->name + " comes without member types and is not a class this reader knows");
        for (const auto& name : info->memberNames) {
          auto it = std::find_if(known->begin(), known->end(), [&](const auto& m) { return m.first == name; });
          if (it == known->end())
            fail(at, "class " + info->name + " comes without member types and its member '" + name +
                         "' is not one this reader knows");
          info->memberTypes.push_back(it->second);
        }
      }
      if (rt == RecordType::ClassWithMembers || rt == RecordType::ClassWithMembersAndTypes) {
        std::size_t lat = pos_;
        info->library = library(i32("a library id"), lat);
      }
      // The raw pointer survives the move of info on the next line, because moving a unique_ptr
      // leaves the ClassInfo where it is.
      o.classInfo = info.get();
      graph_.classes.push_back(std::move(info));
    }
    const auto slots = static_cast<std::uint32_t>(o.classInfo->memberNames.size());
    const std::int32_t id = o.id;
    // The other two branches have already charged these slots; charging them again would use up
    // the budget twice as fast.
    if (rt == RecordType::ClassWithId) takeSlots(slots, at);
    // o is moved from here, which is why id and slots were copied out before.
    std::uint32_t index = newObject(std::move(o), at);
    // Later ClassWithId records refer to this record's metadata by its object id.
    if (rt != RecordType::ClassWithId) {
      metaClasses_.push_back(graph_.objects[index].classInfo);
      // assign, not insert: newObject has refused repeated positive ids, while a repeated negative
      // id makes the later class record win.
      metadata_.assign(id, static_cast<std::uint32_t>(metaClasses_.size() - 1));
    }
    graph_.objects[index].values.reserve(slots);
    open(index, slots, at);
  }

  // Primitive arrays are read whole here, since their elements are bare values; other arrays are
  // opened, and the main loop fills them record by record.
  void arrayRecord(RecordType rt, std::size_t at) {
    Object o;
    o.kind = Object::Kind::Array;
    o.id = i32("an object id");
    std::uint32_t length = 0;
    if (rt == RecordType::BinaryArray) {
      std::size_t tat = pos_;
      std::uint8_t shape = u8("an array kind");
      if (shape != 0 && shape != 1)
        fail(tat, "expected a single or jagged array (kind 0 or 1), found array kind " + std::to_string(shape));
      std::size_t rat = pos_;
      std::int32_t rank = i32("an array rank");
      if (rank != 1) fail(rat, "expected an array of rank 1, found rank " + std::to_string(rank));
      length = count("an array length", slotBudget_, "the element budget");
      o.elementType = typeEntry(binaryType());
    } else {
      length = count("an array length", slotBudget_, "the element budget");
      if (rt == RecordType::ArraySinglePrimitive)
        o.elementType = TypeRef::of(primitiveType("a primitive type"));
      else
        o.elementType = rt == RecordType::ArraySingleString ? TypeRef::string() : TypeRef::object();
    }
    // Charged before storage is reserved, so the lengths of many arrays add up against a single
    // budget.
    takeSlots(length, at);
    if (o.elementType.binaryType == BinaryType::Primitive) {
      std::size_t size = std::max<std::size_t>(1, fixedSize(o.elementType.primitive));
      // Checks the whole array at once and before the reserve: 1000 Int32 values need 4000 bytes.
      // For Char and Decimal this is just a lower limit, and rawPrimitive checks each value.
      if (static_cast<std::size_t>(length) * size > left())
        fail(pos_, "an array of " + std::to_string(length) + " " + std::string(toString(o.elementType.primitive)) +
                       " values needs more than the " + std::to_string(left()) + " bytes left");
      PrimitiveType t = o.elementType.primitive;
      // The array is registered in its parent before its elements are read; no frame is pushed for
      // it, so they bypass put.
      std::uint32_t index = newObject(std::move(o), at);
      std::vector<Value> values;
      values.reserve(length);
      for (std::uint32_t i = 0; i < length; ++i) values.push_back(rawPrimitive(t));
      graph_.objects[index].values = std::move(values);
      return;
    }
    std::uint32_t index = newObject(std::move(o), at);
    // Each element takes at least one byte unless it is part of a run of nulls.
    graph_.objects[index].values.reserve(std::min<std::size_t>(length, left()));
    open(index, length, at);
  }

  // One record stands for several null elements, so it advances the open array by n slots in one
  // step.
  void nullRun(RecordType rt, std::size_t at) {
    requireSlot(at, rt);
    std::size_t cat = pos_;
    std::uint32_t n = rt == RecordType::ObjectNullMultiple256 ? u8("a null count")
                                                              : count("a null count", slotBudget_, "the element budget");
    Frame& f = stack_.back();
    // A class's members take one record or raw value each, so a run is refused there even if its
    // length would fit.
    if (graph_.objects[f.object].kind != Object::Kind::Array)
      fail(at, "a run of nulls stands in " + describeSlot() + "; runs of nulls belong in arrays");
    if (n == 0) fail(cat, "a run of 0 nulls");
    // next is never above count, so the subtraction cannot wrap. With 10 elements and 4 filled, a
    // run may cover at most 6.
    if (n > f.count - f.next)
      fail(cat, "a run of " + std::to_string(n) + " nulls is longer than the " + std::to_string(f.count - f.next) +
                    " elements left in the array");
    auto& values = graph_.objects[f.object].values;
    values.insert(values.end(), n, Value::null());
    f.next += n;
  }

  // Reads one record; returns true at the message end.
  bool record() {
    const std::size_t at = pos_;
    if (left() == 0) {
      if (stack_.empty()) fail(at, "expected a record or the message end, found the end of the data");
      fail(at, "expected a value for " + describeSlot() + ", found the end of the data");
    }
    // Every record counts, including libraries, references and the message end, which bounds the
    // work on records that add no slots.
    if (++records_ > limits_.maxRecords) fail(at, "more than " + std::to_string(limits_.maxRecords) + " records");
    std::uint8_t type = u8("a record type");
    // Values above the last type are refused before the cast, so the switch handles only named
    // record types.
    if (type > static_cast<std::uint8_t>(RecordType::ArraySingleString))
      fail(at, "unknown record type " + std::to_string(type));
    const auto rt = static_cast<RecordType>(type);
    switch (rt) {
      case RecordType::SerializationHeader: fail(at, "a second serialization header");
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembers:
      case RecordType::ClassWithMembers:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: classRecord(rt, at); break;
      case RecordType::BinaryObjectString: {
        Object o;
        o.kind = Object::Kind::String;
        o.id = i32("an object id");
        o.text = string("a string");
        newObject(std::move(o), at);
        break;
      }
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: arrayRecord(rt, at); break;
      case RecordType::MemberPrimitiveTyped: {
        requireSlot(at, rt);
        PrimitiveType t = primitiveType("a primitive type");
        put(rawPrimitive(t));
        break;
      }
      case RecordType::MemberReference: {
        requireSlot(at, rt);
        std::int32_t id = i32("an object id");
        // The id follows the one-byte record type, so the error points at at + 1.
        if (id <= 0) fail(at + 1, "a reference to object id " + std::to_string(id) + ", which no object can have");
        Frame& f = stack_.back();
        // The slot number must be taken before put, which advances f.next; the null stored
        // meanwhile keeps later values in their places.
        refs_.push_back({f.object, f.next, id, at});
        put(Value::null());
        break;
      }
      case RecordType::ObjectNull:
        requireSlot(at, rt);
        put(Value::null());
        break;
      case RecordType::MessageEnd:
        // Full frames were popped before this record was read, so an open frame here means that a
        // value is missing.
        if (!stack_.empty()) fail(at, "the message ends while " + describeSlot() + " still expects a value");
        return true;
      // A library record fills no slot, so it may stand between the members of an open object.
      case RecordType::BinaryLibrary: {
        std::int32_t id = i32("a library id");
        std::string name = string("a library name");
        if (id == 0) fail(at + 1, "library id 0 is not a valid id");
        // The size before the push is the index the new name is about to get.
        if (!libraryIds_.insert(id, static_cast<std::uint32_t>(libraries_.size())))
          fail(at + 1, "library id " + std::to_string(id) + " is defined twice");
        libraries_.push_back(std::move(name));
        break;
      }
      case RecordType::ObjectNullMultiple256:
      case RecordType::ObjectNullMultiple: nullRun(rt, at); break;
    }
    return false;
  }

  std::string_view in_;
  // Schema and limits are held by reference and must outlive the Reader.
  const Schema& schema_;
  const Limits& limits_;
  std::size_t pos_ = 0;
  std::size_t records_ = 0;
  std::size_t slots_ = 0;
  std::size_t slotBudget_ = 0;
  Graph graph_;
  // Maps object ids to indexes in the graph's objects. metadata_ is keyed by the same ids but
  // leads to class information.
  IdTable byId_;
  IdTable metadata_;    // class record's object id -> metaClasses_
  // May point into graph_.classes or into the schema; it owns nothing.
  std::vector<const ClassInfo*> metaClasses_;
  IdTable libraryIds_;  // library id -> libraries_
  std::vector<std::string> libraries_;
  // Filled by record() and worked off by run() after the message end.
  std::vector<PendingRef> refs_;
  std::vector<Frame> stack_;
  std::vector<BinaryType> kinds_;  // scratch for a class record's member types
};

}  // namespace

// The Reader lives for this one call. The graph owns copies of its texts, so bytes need not
// outlive it, but schema must if objects point at its classes.
Graph read(std::string_view bytes, const Schema& schema, const Limits& limits) {
  return Reader(bytes, schema, limits).run();
}

}  // namespace nrbf
