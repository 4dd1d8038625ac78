/*
 * Collects member lists in entries_ and copies of whole class descriptions in written_, and finds
 * them by name. Both lookups scan from the front, so among duplicates the one added first wins.
 */
#include "game/common/nrbf/schema.h"

namespace nrbf {

void Schema::addClass(std::string name, Members members) {
  entries_.push_back({std::move(name), false, std::move(members)});
}

void Schema::addList(std::string elementName, TypeRef itemsType) {
  Members members{{"_items", std::move(itemsType)},
                  {"_size", TypeRef::of(PrimitiveType::Int32)},
                  {"_version", TypeRef::of(PrimitiveType::Int32)}};
  entries_.push_back({std::move(elementName), true, std::move(members)});
}

void Schema::addWritten(const ClassInfo& info) { written_.push_back(std::make_shared<const ClassInfo>(info)); }

const ClassInfo* Schema::written(std::string_view className) const {
  for (const auto& w : written_)
    if (w->name == className) return w.get();
  return nullptr;
}

void Schema::merge(const Schema& other) {
  // Appending keeps this schema's own entries first, so they win a name clash with other's.
  entries_.insert(entries_.end(), other.entries_.begin(), other.entries_.end());
  written_.insert(written_.end(), other.written_.begin(), other.written_.end());
}

const Schema::Members* Schema::membersOf(std::string_view className) const {
  std::string_view element = listElementName(className);
  for (const auto& e : entries_) {
    // A list entry stores its element name, not a class name; an empty element matches no list
    // entry.
    if (e.list ? (!element.empty() && element == e.name) : className == e.name) return &e.members;
  }
  return nullptr;
}

}  // namespace nrbf
