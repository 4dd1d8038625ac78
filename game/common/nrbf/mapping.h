#pragma once
// Helpers for mapping plain records to and from a graph: building class
// objects, shared strings and runtime lists, and reading members by name
// with errors that name the field.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/common/nrbf/graph.h"

namespace nrbf {

// The capacity a runtime list reaches when its items are added one by one:
// 0, then 4, doubling when full. The spare entries count against the
// reader's budget (Limits), so a list longer than kMaxPaddedList is written
// at its exact size: whatever the reader accepted can be written back.
constexpr std::size_t kMaxPaddedList = 1u << 16;
std::size_t listCapacity(std::size_t size);

// The class of a runtime list of the element type, with _items typed as
// itemsType (Class "Element[]" or PrimitiveArray of the element primitive).
ClassInfo listClass(std::string_view elementName, std::string_view elementLibrary, TypeRef itemsType);

// A user class of the library with its members in order.
ClassInfo userClass(std::string name, std::string library, const std::vector<std::pair<std::string, TypeRef>>& members);

// Builds a graph whose class objects point at class information the caller
// keeps alive for as long as the graph is used.
class GraphBuilder {
 public:
  std::uint32_t addClass(const ClassInfo* info, std::vector<Value> values);
  // One string object per distinct text: equal texts are written once and
  // referenced afterwards, as the formatter does for a shared string.
  Value string(std::string_view text);
  // A list object whose _items array has the runtime's capacity; the slots
  // past the items are null (reference elements) or zero (primitives), and
  // _version counts the additions that built it.
  Value list(const ClassInfo* listInfo, const TypeRef& elementType, std::vector<Value> items);
  Graph take(std::uint32_t root);

 private:
  Graph graph_;
  std::unordered_map<std::string, std::uint32_t> strings_;
};

// A class object of an expected class. Members are found by name; a member
// the object does not have leaves the target as it was; a member of another
// type is an error naming the field and the object's byte offset.
class ClassReader {
 public:
  // where names the object in messages ("PlayerDataSerializeable.CarsList"),
  // followed by "[index]" when an index is given; it must outlive the reader.
  static constexpr std::size_t kNoIndex = ~std::size_t{0};
  ClassReader(const Graph& graph, const Value& value, std::string_view className, std::string_view where,
              std::size_t index = kNoIndex);

  void get(std::string_view member, std::int32_t& out) const;
  void get(std::string_view member, bool& out) const;
  void get(std::string_view member, float& out) const;
  // A String member: a string object; null reads as an empty text.
  void get(std::string_view member, std::string& out) const;
  // A runtime list member of the element type: the first _size values of its
  // _items array (each checked to be of elementType). A null list is empty.
  std::span<const Value> list(std::string_view member, const TypeRef& elementType) const;

  const Graph& graph() const { return graph_; }
  std::string where() const;

 private:
  const Value* member(std::string_view name) const;
  const Value& primitive(std::string_view member, const Value& v, PrimitiveType t) const;
  [[noreturn]] void fail(std::string_view member, const std::string& message) const;

  const Graph& graph_;
  const Object* object_;
  std::string_view where_;
  std::size_t index_;
  mutable std::size_t hint_ = 0;  // members are usually asked for in their stored order
  mutable std::string listWhere_;
};

}  // namespace nrbf
