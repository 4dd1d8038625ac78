#pragma once
// The object graph a file holds, as plain data: class objects with their
// members, strings and arrays, linked by index. The reader produces it, the
// writer consumes it, and the profile and promotion mappings sit on top.
#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/nrbf/records.h"

namespace nrbf {

// The type of a member or of an array's elements.
struct TypeRef {
  BinaryType binaryType = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
  std::string className;                           // SystemClass and Class
  std::string library;                             // Class: the library's name

  static TypeRef of(PrimitiveType t) { return {BinaryType::Primitive, t, {}, {}}; }
  static TypeRef primitiveArray(PrimitiveType t) { return {BinaryType::PrimitiveArray, t, {}, {}}; }
  static TypeRef string() { return {BinaryType::String, PrimitiveType::Int32, {}, {}}; }
  static TypeRef object() { return {BinaryType::Object, PrimitiveType::Int32, {}, {}}; }
  static TypeRef systemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}};
  }
  static TypeRef userClass(std::string name, std::string library) {
    return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(library)};
  }
  bool operator==(const TypeRef&) const = default;
};

// A class's metadata, shared by every object of that class in a graph.
struct ClassInfo {
  std::string name;
  std::string library;  // empty for a system class
  std::vector<std::string> memberNames;
  std::vector<TypeRef> memberTypes;

  // Position of the member, or -1.
  int memberIndex(std::string_view member) const;
};

// A member value or array element: null, a primitive, or a link to an object.
struct Value {
  enum class Kind : std::uint8_t { Null, Primitive, Object };
  Kind kind = Kind::Null;
  PrimitiveType type = PrimitiveType::Int32;  // when Primitive
  // Primitive: the value's little-endian bits, zero-extended (floats as their
  // IEEE bits, Char as its code point, Decimal as an index into
  // Graph::decimals). Object: the object's index in Graph::objects.
  std::uint64_t bits = 0;

  static Value null() { return {}; }
  static Value object(std::uint32_t index) { return {Kind::Object, PrimitiveType::Int32, index}; }
  static Value primitive(PrimitiveType t, std::uint64_t bits) { return {Kind::Primitive, t, bits}; }
  static Value int32(std::int32_t v) { return primitive(PrimitiveType::Int32, static_cast<std::uint32_t>(v)); }
  static Value boolean(bool v) { return primitive(PrimitiveType::Boolean, v ? 1 : 0); }
  static Value single(float v) { return primitive(PrimitiveType::Single, std::bit_cast<std::uint32_t>(v)); }

  bool isNull() const { return kind == Kind::Null; }
  bool isPrimitive(PrimitiveType t) const { return kind == Kind::Primitive && type == t; }
  bool isObject() const { return kind == Kind::Object; }
  std::uint32_t index() const { return static_cast<std::uint32_t>(bits); }
  std::int32_t asInt32() const { return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits)); }
  bool asBoolean() const { return bits != 0; }
  float asSingle() const { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }
};

struct Object {
  enum class Kind : std::uint8_t { Class, String, Array };
  Kind kind = Kind::Class;
  std::int32_t id = 0;        // its id in the file it was read from
  std::size_t offset = 0;     // where its record starts in that file
  const ClassInfo* classInfo = nullptr;  // Class: in Graph::classes, or fixed class information of a writer
  std::string text;                            // String
  TypeRef elementType;                         // Array
  std::vector<Value> values;  // Class: members in classInfo's order; Array: elements
};

struct Graph {
  std::vector<Object> objects;
  std::uint32_t root = 0;
  std::vector<std::string> decimals;  // texts of Decimal values
  // The class information of the records read; objects made by a mapping may
  // instead point at class information that outlives the graph.
  std::vector<std::unique_ptr<ClassInfo>> classes;

  const ClassInfo* addClass(ClassInfo info) {
    classes.push_back(std::make_unique<ClassInfo>(std::move(info)));
    return classes.back().get();
  }

  std::uint32_t add(Object o) {
    objects.push_back(std::move(o));
    return static_cast<std::uint32_t>(objects.size() - 1);
  }
};

// The generic list type of the runtime library, as the formatter names it:
// System.Collections.Generic.List`1[[Element, Library]].
std::string listTypeName(std::string_view elementName, std::string_view elementLibrary);
// The element type's name inside such a name ("PlayerCar", "System.Int32"),
// or an empty view when name is not a generic list.
std::string_view listElementName(std::string_view name);

// The runtime library's full name as it appears inside generic names.
inline constexpr std::string_view kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

}  // namespace nrbf
