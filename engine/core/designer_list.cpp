/*
 * Throws the bounds error for List, such as "index 5 is outside a designer list of 3 entries".
 */
#include "engine/core/designer_list.h"

namespace kv {
void throwListIndex(std::ptrdiff_t index, std::size_t size) {
  throw ListIndexError("index " + std::to_string(index) + " is outside a designer list of " + std::to_string(size) +
                       " entries");
}
}  // namespace kv
