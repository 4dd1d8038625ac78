#pragma once
// Reads one serialized object graph from bytes that are not trusted: every
// length and count is checked against the bytes left, nothing is allocated
// beyond what the input justifies, nesting uses an explicit stack, every
// reference must resolve and ids may not repeat. Names in the file are only
// ever compared, never used to look a type up.
#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "game/common/nrbf/graph.h"
#include "game/common/nrbf/schema.h"

namespace nrbf {

// Caps far above any real save file.
struct Limits {
  std::size_t maxBytes = 16u << 20;
  std::size_t maxRecords = 1u << 20;
  std::size_t maxStringBytes = 1u << 20;
  // Member values plus array elements in the whole graph. Runs of nulls can
  // stand for many elements in a few bytes, so the budget is also capped at
  // slotsPerByte elements for each byte of input (at least minSlots).
  std::size_t maxSlots = 1u << 22;
  std::size_t slotsPerByte = 16;
  std::size_t minSlots = 4096;
  std::size_t maxDepth = 64;  // objects written inline inside one another
};

// The member values and array elements a file of that many bytes may hold.
inline std::size_t slotBudget(const Limits& limits, std::size_t bytes) {
  return std::min(limits.maxSlots, std::max(limits.minSlots, limits.slotsPerByte * bytes));
}

// A file that does not hold a well-formed graph. what() reads
// "byte N: <what was expected, and what was found>".
class Error : public std::runtime_error {
 public:
  Error(std::size_t offset, const std::string& message);
  std::size_t offset() const { return offset_; }
  // The message without the "byte N: " prefix.
  const std::string& detail() const { return detail_; }

 private:
  std::size_t offset_;
  std::string detail_;
};

// The graph may share class information with schema: keep the schema alive
// while the graph is in use.
Graph read(std::string_view bytes, const Schema& schema, const Limits& limits = {});

}  // namespace nrbf
