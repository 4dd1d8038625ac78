#pragma once
// Operations by name: the table through which delayed calls, scene controls
// (buttons, toggles) and tests reach a component's public operations.
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace kv {

// The argument a control passes to an operation: none, or one designer-set value.
using OpArg = std::variant<std::monostate, int, float, bool, std::string>;

std::string toString(const OpArg& arg);

class OperationTable {
 public:
  using Fn = std::function<void(const OpArg&)>;
  void add(std::string name, Fn fn);
  const Fn* find(const std::string& name) const;
  std::vector<std::string> names() const;

 private:
  std::vector<std::pair<std::string, Fn>> ops_;
};

namespace detail {
int argAsInt(const OpArg& a);
float argAsFloat(const OpArg& a);
bool argAsBool(const OpArg& a);
std::string argAsString(const OpArg& a);

template <class A>
A convertArg(const OpArg& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>) return argAsBool(a);
  else if constexpr (std::is_integral_v<D>) return static_cast<D>(argAsInt(a));
  else if constexpr (std::is_floating_point_v<D>) return static_cast<D>(argAsFloat(a));
  else return argAsString(a);
}
}  // namespace detail

}  // namespace kv
