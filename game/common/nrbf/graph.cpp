/*
 * Looks up class members by name and converts between an element type and the name of the generic
 * list that holds it; listElementName takes apart what listTypeName puts together.
 */
#include "game/common/nrbf/graph.h"

namespace nrbf {

int ClassInfo::memberIndex(std::string_view member) const {
  for (std::size_t i = 0; i < memberNames.size(); ++i)
    if (memberNames[i] == member) return static_cast<int>(i);
  return -1;
}

std::string listTypeName(std::string_view elementName, std::string_view elementLibrary) {
  std::string name = "System.Collections.Generic.List`1[[";
  name.append(elementName);
  name.append(", ");
  name.append(elementLibrary);
  name.append("]]");
  return name;
}

std::string_view listElementName(std::string_view name) {
  constexpr std::string_view prefix = "System.Collections.Generic.List`1[[";
  // The extra 2 is the length of the closing brackets, so the suffix cannot overlap the prefix and
  // the argument's length below cannot wrap around.
  if (name.size() < prefix.size() + 2 || name.substr(0, prefix.size()) != prefix ||
      name.substr(name.size() - 2) != "]]")
    return {};
  std::string_view arg = name.substr(prefix.size(), name.size() - prefix.size() - 2);
  // The argument is "Type, Library..."; the library part (and its version) is not compared.
  auto comma = arg.find(',');
  std::string_view type = comma == std::string_view::npos ? arg : arg.substr(0, comma);
  while (!type.empty() && type.back() == ' ') type.remove_suffix(1);
  return type;
}

}  // namespace nrbf
