#pragma once
// The member types of the classes a reader knows. Records without member
// types (system class / class with members only) take them from here, and
// only from here: no type is ever looked up from a name in the file.
//
// A schema may also hold classes exactly as our writer writes them; a typed
// class record that matches one byte for byte shares its class information
// instead of building its own, so a graph read with such a schema must not
// outlive the schema.
#include <memory>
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

  // A class as our writer writes it (name, library, members and their types).
  void addWritten(const ClassInfo& info);
  // The written class of that name, or nullptr.
  const ClassInfo* written(std::string_view className) const;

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
  std::vector<std::shared_ptr<const ClassInfo>> written_;  // shared by copies of the schema
};

}  // namespace nrbf
