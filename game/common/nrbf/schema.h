#pragma once
// The member types of the classes a reader knows. Records without member
// types (system class / class with members only) take them from here, and
// only from here: no type is ever looked up from a name in the file.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/common/nrbf/graph.h"

namespace nrbf {

class Schema {
 public:
  using Members = std::vector<std::pair<std::string, TypeRef>>;

  void addClass(std::string name, Members members);
  // A generic list of the element type (matched by the element's type name,
  // whatever library or version the file names): _items, _size, _version.
  void addList(std::string elementName, TypeRef itemsType);

  // Adds every class and list the other schema knows.
  void merge(const Schema& other);

  // The known members of a class, or nullptr.
  const Members* membersOf(std::string_view className) const;

 private:
  struct Entry {
    std::string name;
    bool list = false;  // name is a list's element type name
    Members members;
  };
  std::vector<Entry> entries_;
};

}  // namespace nrbf
