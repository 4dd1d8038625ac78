/*
 * Keeps named callables in a list searched from the front, and converts a control's argument to
 * the type an operation takes. An absent argument becomes 0, false or empty text.
 */
#include "engine/core/operations.h"

#include <stdexcept>

namespace kv {

std::string toString(const OpArg& arg) {
  struct V {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(int v) const { return std::to_string(v); }
    // Prints six decimals: 0.5 becomes "0.500000".
    std::string operator()(float v) const { return std::to_string(v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(V{}, arg);
}

void OperationTable::add(std::string name, Fn fn) {
  for (auto& [n, f] : ops_)
    if (n == name) {
      // Adding a name again replaces its callable in place, so names stay unique and keep their
      // order.
      f = std::move(fn);
      return;
    }
  ops_.emplace_back(std::move(name), std::move(fn));
}

// The pointer refers into the vector, so a later add may invalidate it.
const OperationTable::Fn* OperationTable::find(const std::string& name) const {
  for (auto& [n, f] : ops_)
    if (n == name) return &f;
  return nullptr;
}

std::vector<std::string> OperationTable::names() const {
  std::vector<std::string> out;
  for (auto& [n, f] : ops_) out.push_back(n);
  return out;
}

namespace detail {
// Fractions are cut towards zero: 2.9 gives 2, -2.9 gives -2. Text without a leading number makes
// std::stoi throw.
int argAsInt(const OpArg& a) {
  if (auto p = std::get_if<int>(&a)) return *p;
  if (auto p = std::get_if<float>(&a)) return static_cast<int>(*p);
  if (auto p = std::get_if<bool>(&a)) return *p ? 1 : 0;
  if (auto p = std::get_if<std::string>(&a)) return std::stoi(*p);
  return 0;
}
float argAsFloat(const OpArg& a) {
  if (auto p = std::get_if<float>(&a)) return *p;
  if (auto p = std::get_if<int>(&a)) return static_cast<float>(*p);
  if (auto p = std::get_if<bool>(&a)) return *p ? 1.0f : 0.0f;
  if (auto p = std::get_if<std::string>(&a)) return std::stof(*p);
  return 0;
}
bool argAsBool(const OpArg& a) {
  if (auto p = std::get_if<bool>(&a)) return *p;
  if (auto p = std::get_if<int>(&a)) return *p != 0;
  if (auto p = std::get_if<float>(&a)) return *p != 0;
  // Only these three spellings count as true; "TRUE" or "yes" gives false.
  if (auto p = std::get_if<std::string>(&a)) return *p == "true" || *p == "True" || *p == "1";
  return false;
}
std::string argAsString(const OpArg& a) { return toString(a); }
}  // namespace detail

}  // namespace kv

