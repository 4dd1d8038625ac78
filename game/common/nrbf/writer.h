#pragma once
// Writes a graph the way the .NET binary formatter lays it out: the header,
// then the root and every other object in the order it is first referenced
// (breadth first), ids counted from 1 in that order with libraries taking ids
// from the same count, strings written where first used and referenced
// afterwards, a class's member list written once and ClassWithId after that,
// runs of nulls in an array as one record, then the message end.
#include <stdexcept>
#include <string>

#include "game/common/nrbf/graph.h"

namespace nrbf {

// Appends the graph's bytes to out. Throws std::invalid_argument if the graph
// is inconsistent (a value that does not fit its member's type, a link to no
// object).
void write(const Graph& graph, std::string& out);

inline std::string write(const Graph& graph) {
  std::string out;
  write(graph, out);
  return out;
}

}  // namespace nrbf
