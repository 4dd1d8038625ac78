/*
 * Maps plain values to graph objects and back. On the way out, GraphBuilder appends strings, lists
 * and class objects to one graph and links them by index, so a child is added before the object
 * that refers to it, and take hands over the result. On the way in, a ClassReader checks an
 * object's class once and then finds members by name, throwing an Error with the object's offset
 * and field path when a value has the wrong type. The spans and object pointers it uses point into
 * the graph, which must stay unchanged meanwhile.
 */
#include "game/common/nrbf/mapping.h"

#include "game/common/nrbf/reader.h"

namespace nrbf {

// Five items give 0, 4, 8, so the result is 8. kMaxPaddedList is itself a power of two, so a list
// of exactly that size gets no spare slots, and one item more is returned as is.
std::size_t listCapacity(std::size_t size) {
  if (size > kMaxPaddedList) return size;
  std::size_t capacity = 0;
  while (capacity < size) capacity = capacity == 0 ? 4 : capacity * 2;
  return capacity;
}

// The member order here is the order in which GraphBuilder::list supplies its three values; change
// both together.
ClassInfo listClass(std::string_view elementName, std::string_view elementLibrary, TypeRef itemsType) {
  ClassInfo info;
  info.name = listTypeName(elementName, elementLibrary);
  info.memberNames = {"_items", "_size", "_version"};
  info.memberTypes = {std::move(itemsType), TypeRef::of(PrimitiveType::Int32), TypeRef::of(PrimitiveType::Int32)};
  return info;
}

ClassInfo userClass(std::string name, std::string library, const std::vector<std::pair<std::string, TypeRef>>& members) {
  ClassInfo info;
  info.name = std::move(name);
  info.library = std::move(library);
  for (const auto& [n, t] : members) {
    info.memberNames.push_back(n);
    info.memberTypes.push_back(t);
  }
  return info;
}

// The values must stand in the order of info's memberNames, since they are later read by position;
// nothing here checks their number.
std::uint32_t GraphBuilder::addClass(const ClassInfo* info, std::vector<Value> values) {
  Object o;
  o.kind = Object::Kind::Class;
  o.classInfo = info;
  o.values = std::move(values);
  return graph_.add(std::move(o));
}

// The map holds indexes into graph_, so a repeated text yields a Value with the index of the
// object added the first time.
Value GraphBuilder::string(std::string_view text) {
  auto it = strings_.find(std::string(text));
  if (it != strings_.end()) return Value::object(it->second);
  Object o;
  o.kind = Object::Kind::String;
  o.text = std::string(text);
  std::uint32_t index = graph_.add(std::move(o));
  strings_.emplace(std::string(text), index);
  return Value::object(index);
}

Value GraphBuilder::list(const ClassInfo* listInfo, const TypeRef& elementType,
                         std::vector<Value> items) {
  const std::size_t size = items.size();
  // Spare slots of a primitive array need a typed zero, because such elements have no null form.
  const Value filler = elementType.binaryType == BinaryType::Primitive ? Value::primitive(elementType.primitive, 0)
                                                                       : Value::null();
  // With 5 items the array grows to 8 values, three of them filler, while _size and _version below
  // are both 5.
  items.resize(listCapacity(size), filler);
  Object array;
  array.kind = Object::Kind::Array;
  array.elementType = elementType;
  array.values = std::move(items);
  std::uint32_t arrayIndex = graph_.add(std::move(array));
  const auto count = static_cast<std::int32_t>(size);
  return Value::object(addClass(listInfo, {Value::object(arrayIndex), Value::int32(count), Value::int32(count)}));
}

// The string indexes mean nothing outside the graph being handed over, so they are dropped with
// it.
Graph GraphBuilder::take(std::uint32_t root) {
  graph_.root = root;
  strings_.clear();
  return std::move(graph_);
}

namespace {

std::string describe(const Graph& g, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Primitive: return std::string(toString(v.type));
    case Value::Kind::Object: break;
  }
  const Object& o = g.objects[v.index()];
  switch (o.kind) {
    case Object::Kind::Class: return "an object of class " + o.classInfo->name;
    case Object::Kind::String: return "a string";
    case Object::Kind::Array: return "an array";
  }
  return "?";
}

// For element types that are neither primitive nor named, both class names are normally empty and
// the kind alone decides.
bool sameElementType(const TypeRef& found, const TypeRef& expected) {
  if (found.binaryType != expected.binaryType) return false;
  if (found.binaryType == BinaryType::Primitive) return found.primitive == expected.primitive;
  // Classes match by name: the library's version is not compared.
  return found.className == expected.className;
}

}  // namespace

// object_ stays null until the checks pass. The error path therefore uses where(), which needs
// just where_ and index_, and not fail(), which reads object_.
ClassReader::ClassReader(const Graph& graph, const Value& value, std::string_view className, std::string_view where,
                         std::size_t index)
    : graph_(graph), object_(nullptr), where_(where), index_(index) {
  const Object* o = value.isObject() ? &graph.objects[value.index()] : nullptr;
  if (!o || o->kind != Object::Kind::Class || o->classInfo->name != className) {
    // A null or primitive value has no record of its own, so its error is reported at offset 0.
    std::size_t at = o ? o->offset : 0;
    throw Error(at, this->where() + ": expected an object of class " + std::string(className) + ", found " +
                        describe(graph, value));
  }
  object_ = o;
}

std::string ClassReader::where() const {
  std::string w(where_);
  if (index_ != kNoIndex) {
    w.push_back('[');
    w.append(std::to_string(index_));
    w.push_back(']');
  }
  return w;
}

void ClassReader::fail(std::string_view member, const std::string& message) const {
  throw Error(object_->offset, where() + "." + std::string(member) + ": " + message);
}

// Returns nullptr when the object's class lacks the member, which lets the callers keep their
// defaults.
const Value* ClassReader::member(std::string_view name) const {
  const auto& names = object_->classInfo->memberNames;
  // The hint is the position after the last member found, so reading in stored order takes one
  // comparison per member. Otherwise memberIndex searches; its -1 becomes the largest size_t and
  // is caught by the range check below.
  std::size_t i = hint_ < names.size() && names[hint_] == name ? hint_ : static_cast<std::size_t>(
                                                                             object_->classInfo->memberIndex(name));
  if (i >= names.size()) return nullptr;
  hint_ = i + 1;
  return &object_->values[i];
}

const Value& ClassReader::primitive(std::string_view name, const Value& v, PrimitiveType t) const {
  if (!v.isPrimitive(t)) fail(name, "expected " + std::string(toString(t)) + ", found " + describe(graph_, v));
  return v;
}

void ClassReader::get(std::string_view name, std::int32_t& out) const {
  if (const Value* v = member(name)) out = primitive(name, *v, PrimitiveType::Int32).asInt32();
}

void ClassReader::get(std::string_view name, bool& out) const {
  if (const Value* v = member(name)) out = primitive(name, *v, PrimitiveType::Boolean).asBoolean();
}

void ClassReader::get(std::string_view name, float& out) const {
  if (const Value* v = member(name)) out = primitive(name, *v, PrimitiveType::Single).asSingle();
}

void ClassReader::get(std::string_view name, std::string& out) const {
  const Value* v = member(name);
  if (!v) return;
  // A null string clears the target, unlike a missing member, which leaves it as it was.
  if (v->isNull()) {
    out.clear();
    return;
  }
  const Object* o = v->isObject() ? &graph_.objects[v->index()] : nullptr;
  if (!o || o->kind != Object::Kind::String) fail(name, "expected a string, found " + describe(graph_, *v));
  out = o->text;
}

std::span<const Value> ClassReader::list(std::string_view name, const TypeRef& elementType) const {
  const Value* v = member(name);
  if (!v || v->isNull()) return {};
  // This must match the spelling inside the list's class name, where a primitive element carries
  // the System namespace.
  const std::string expectedElement =
      elementType.binaryType == BinaryType::Primitive ? "System." + std::string(toString(elementType.primitive))
                                                      : elementType.className;
  const Object* list = v->isObject() ? &graph_.objects[v->index()] : nullptr;
  if (!list || list->kind != Object::Kind::Class || listElementName(list->classInfo->name) != expectedElement)
    fail(name, "expected a list of " + expectedElement + ", found " + describe(graph_, *v));
  // The nested reader keeps only a view of its location text, so the text lives in a member
  // instead of a temporary. A later call may overwrite it, because lr does not outlast this one.
  listWhere_ = where() + "." + std::string(name);
  ClassReader lr(graph_, *v, list->classInfo->name, listWhere_);
  std::int32_t size = 0;
  lr.get("_size", size);
  const Value* items = lr.member("_items");
  // A list without an items array is accepted as empty, provided that its _size is 0 or absent.
  if (!items || items->isNull()) {
    if (size != 0) lr.fail("_size", std::to_string(size) + " items but no _items array");
    return {};
  }
  const Object* array = items->isObject() ? &graph_.objects[items->index()] : nullptr;
  if (!array || array->kind != Object::Kind::Array || !sameElementType(array->elementType, elementType))
    lr.fail("_items", "expected an array of " + expectedElement + ", found " + describe(graph_, *items));
  // The sign is tested first, since a negative size cast to size_t would turn into a huge number.
  if (size < 0 || static_cast<std::size_t>(size) > array->values.size())
    lr.fail("_size", std::to_string(size) + " is outside the _items array's length " +
                         std::to_string(array->values.size()));
  // Slots past _size are spare capacity and are left out. The span views the graph's own array and
  // ends with it.
  return std::span<const Value>(array->values.data(), static_cast<std::size_t>(size));
}

}  // namespace nrbf
