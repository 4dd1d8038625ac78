/*
 * Lays an object graph out as a flat byte stream, driven by a work queue rather than recursion, so
 * deep graphs do not deepen the call stack. The run starts with the root and takes queued objects
 * in turn; writing an object's values gives newly met objects their ids and puts them at the
 * queue's end. The id table doubles as the mark of what has been met, with 0 meaning not yet.
 * Strings met as values are written inline and skip the queue. Library records go out before the
 * record that needs them, as they cannot sit inside it.
 */
#include "game/common/nrbf/writer.h"

#include <bit>
#include <cstring>
#include <unordered_map>

namespace nrbf {
namespace {

// fixed() copies an integer's lowest-addressed bytes, which are its low bytes only on a
// little-endian machine.
static_assert(std::endian::native == std::endian::little);

class Writer {
 public:
  Writer(const Graph& g, std::string& out) : g_(g), out_(out), ids_(g.objects.size(), 0) {}

  void run() {
    if (g_.root >= g_.objects.size()) throw std::invalid_argument("the graph's root is not one of its objects");
    std::size_t values = 0;
    for (const auto& o : g_.objects) values += o.values.size();
    // A guess at the final size to spare reallocations, not a limit.
    out_.reserve(out_.size() + 8 * values + 32 * g_.objects.size() + 1024);
    byte(RecordType::SerializationHeader);
    // The root takes id 1 here; object() expects the id of whatever it writes to be set already.
    i32(assign(g_.root));
    i32(-1);
    i32(1);
    i32(0);
    queue_.reserve(g_.objects.size());
    queue_.push_back(g_.root);
    // Loops by index because object() appends to queue_ while this runs. An object is queued only
    // when it gets its id, so at most once, and cycles end.
    for (std::size_t next = 0; next < queue_.size(); ++next) object(queue_[next]);
    byte(RecordType::MessageEnd);
  }

 private:
  void byte(RecordType t) { out_.push_back(static_cast<char>(t)); }
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void fixed(std::uint64_t v, std::size_t n) {
    char bytes[8];
    std::memcpy(bytes, &v, 8);  // the low n bytes, little-endian
    out_.append(bytes, n);
  }
  void i32(std::int32_t v) { fixed(static_cast<std::uint32_t>(v), 4); }
  // The length in bytes goes first, seven bits at a time from the low end, with the top bit set
  // while more follow: 300 becomes AC 02.
  void string(std::string_view s) {
    auto n = static_cast<std::uint32_t>(s.size());
    while (n >= 0x80) {
      out_.push_back(static_cast<char>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    out_.push_back(static_cast<char>(n));
    out_.append(s);
  }

  std::int32_t assign(std::uint32_t index) {
    if (!ids_[index]) ids_[index] = nextId_++;
    return ids_[index];
  }

  // Writes the library's record on first sight, so a first call must not fall in the middle of
  // another record.
  std::int32_t libraryId(const std::string& name) {
    for (const auto& [n, id] : libraries_)
      if (n == name) return id;
    std::int32_t id = nextId_++;
    libraries_.emplace_back(name, id);
    byte(RecordType::BinaryLibrary);
    i32(id);
    string(name);
    return id;
  }

  // Libraries must be written before the record that names them.
  void librariesOf(const TypeRef& t) {
    if (t.binaryType == BinaryType::Class) libraryId(t.library);
  }

  const Object& target(const Value& v) const {
    if (v.index() >= g_.objects.size()) throw std::invalid_argument("a value links to no object of the graph");
    return g_.objects[v.index()];
  }

  void primitive(const Value& v) {
    switch (v.type) {
      // The code point goes out as UTF-8 of one to four bytes: U+20AC becomes E2 82 AC.
      case PrimitiveType::Char: {
        auto cp = static_cast<std::uint32_t>(v.bits);
        if (cp < 0x80) {
          u8(static_cast<std::uint8_t>(cp));
        } else if (cp < 0x800) {
          u8(static_cast<std::uint8_t>(0xC0 | (cp >> 6)));
          u8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
          u8(static_cast<std::uint8_t>(0xE0 | (cp >> 12)));
          u8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
          u8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        } else {
          u8(static_cast<std::uint8_t>(0xF0 | (cp >> 18)));
          u8(static_cast<std::uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
          u8(static_cast<std::uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
          u8(static_cast<std::uint8_t>(0x80 | (cp & 0x3F)));
        }
        break;
      }
      case PrimitiveType::Decimal:
        // For a Decimal, bits is an index into the graph's decimal texts.
        if (v.bits >= g_.decimals.size()) throw std::invalid_argument("a Decimal value has no text");
        string(g_.decimals[v.bits]);
        break;
      default: fixed(v.bits, fixedSize(v.type));
    }
  }

  // A member value or array element of a non-primitive type.
  void reference(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Null: byte(RecordType::ObjectNull); return;
      case Value::Kind::Primitive:
        // The slot's declared type is not primitive, so the value carries its own type byte.
        byte(RecordType::MemberPrimitiveTyped);
        u8(static_cast<std::uint8_t>(v.type));
        primitive(v);
        return;
      case Value::Kind::Object: break;
    }
    const Object& o = target(v);
    // Later uses of this string find its id set and fall through to a reference. So does a root
    // string, which got its id in run().
    if (o.kind == Object::Kind::String && !ids_[v.index()]) {
      byte(RecordType::BinaryObjectString);
      i32(assign(v.index()));
      string(o.text);
      return;
    }
    // Must be read before assign() sets the id, or new objects would never be queued.
    const bool fresh = !ids_[v.index()];
    byte(RecordType::MemberReference);
    i32(assign(v.index()));
    if (fresh) queue_.push_back(v.index());
  }

  void value(const TypeRef& t, const Value& v) {
    if (t.binaryType != BinaryType::Primitive) return reference(v);
    // Primitive members are written without a type byte, so a value of another type could put the
    // reader out of step.
    if (!v.isPrimitive(t.primitive))
      throw std::invalid_argument("a value does not match its member's type " + std::string(toString(t.primitive)));
    primitive(v);
  }

  void typeInfo(const TypeRef& t) {
    switch (t.binaryType) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: u8(static_cast<std::uint8_t>(t.primitive)); break;
      case BinaryType::SystemClass: string(t.className); break;
      case BinaryType::Class:
        string(t.className);
        // Only a lookup here: librariesOf() has already written the library's record.
        i32(libraryId(t.library));
        break;
      default: break;
    }
  }

  void classObject(std::uint32_t index, const Object& o) {
    const ClassInfo& info = *o.classInfo;
    if (info.memberNames.size() != info.memberTypes.size() || o.values.size() != info.memberNames.size())
      throw std::invalid_argument("object of class " + info.name + " does not match its member list");
    // Keyed by address: equal descriptions held in two ClassInfo objects are each written out in
    // full.
    auto known = classIds_.find(&info);
    if (known != classIds_.end()) {
      byte(RecordType::ClassWithId);
      i32(ids_[index]);
      i32(known->second);
    } else {
      const bool system = info.library.empty();
      // Libraries go first, the class's own and then those of its members, before this record's
      // first byte.
      std::int32_t lib = system ? 0 : libraryId(info.library);
      for (const auto& t : info.memberTypes) librariesOf(t);
      byte(system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
      i32(ids_[index]);
      string(info.name);
      i32(static_cast<std::int32_t>(info.memberNames.size()));
      for (const auto& n : info.memberNames) string(n);
      for (const auto& t : info.memberTypes) u8(static_cast<std::uint8_t>(t.binaryType));
      for (const auto& t : info.memberTypes) typeInfo(t);
      if (!system) i32(lib);
      // Later objects of this class name this object's id in place of the member list.
      classIds_.emplace(&info, ids_[index]);
    }
    for (std::size_t i = 0; i < o.values.size(); ++i) value(info.memberTypes[i], o.values[i]);
  }

  void arrayObject(std::uint32_t index, const Object& o) {
    const TypeRef& t = o.elementType;
    const auto length = static_cast<std::int32_t>(o.values.size());
    if (t.binaryType == BinaryType::Primitive) {
      byte(RecordType::ArraySinglePrimitive);
      i32(ids_[index]);
      i32(length);
      u8(static_cast<std::uint8_t>(t.primitive));
      for (const auto& v : o.values) value(t, v);
      return;
    }
    if (t.binaryType == BinaryType::Object || t.binaryType == BinaryType::String) {
      byte(t.binaryType == BinaryType::Object ? RecordType::ArraySingleObject : RecordType::ArraySingleString);
      i32(ids_[index]);
      i32(length);
    } else {
      librariesOf(t);
      byte(RecordType::BinaryArray);
      i32(ids_[index]);
      u8(0);  // single
      i32(1);
      i32(length);
      u8(static_cast<std::uint8_t>(t.binaryType));
      typeInfo(t);
    }
    // Elements A, null, null, null, B come out as A, one record standing for three nulls, and B.
    for (std::size_t i = 0; i < o.values.size();) {
      if (!o.values[i].isNull()) {
        reference(o.values[i++]);
        continue;
      }
      std::size_t run = 1;
      while (i + run < o.values.size() && o.values[i + run].isNull()) ++run;
      // Runs as Mono's formatter writes them: a single null on its own, up to
      // 255 with a one-byte count, longer ones with a four-byte count.
      if (run == 1) {
        byte(RecordType::ObjectNull);
      } else if (run < 256) {
        byte(RecordType::ObjectNullMultiple256);
        u8(static_cast<std::uint8_t>(run));
      } else {
        byte(RecordType::ObjectNullMultiple);
        i32(static_cast<std::int32_t>(run));
      }
      i += run;
    }
  }

  void object(std::uint32_t index) {
    const Object& o = g_.objects[index];
    switch (o.kind) {
      case Object::Kind::Class:
        if (!o.classInfo) throw std::invalid_argument("a class object without class information");
        classObject(index, o);
        break;
      // Only a root string gets here, as reference() writes the others inline.
      case Object::Kind::String:
        byte(RecordType::BinaryObjectString);
        i32(ids_[index]);
        string(o.text);
        break;
      case Object::Kind::Array: arrayObject(index, o); break;
    }
  }

  const Graph& g_;
  std::string& out_;
  std::vector<std::int32_t> ids_;
  std::int32_t nextId_ = 1;
  std::vector<std::uint32_t> queue_;  // objects in the order they are written
  std::vector<std::pair<std::string, std::int32_t>> libraries_;
  std::unordered_map<const ClassInfo*, std::int32_t> classIds_;
};

}  // namespace

// If this throws part-way, out keeps the bytes appended so far.
void write(const Graph& graph, std::string& out) { Writer(graph, out).run(); }

}  // namespace nrbf
