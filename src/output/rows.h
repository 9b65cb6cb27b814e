// Rows of the vertices table by vertex id, shared by every reader.
#pragma once

#include "mesh/mesh.h"  // for Mesh, Vertex_handle

#include <cstdint>
#include <vector>

// Rows of the vertices table by id: entry k is the row of id k, 0 when id k
// has no live vertex. Without removed vertices every row is its id.
struct Rows {
  std::vector<std::int32_t> of_id;
  bool identity = false;
  std::int32_t count = 0;  // live vertices, the rows of the table
  // The row of a vertex; 0 for a vertex without an id, or whose id has no
  // live slot. The readers refuse such a vertex rather than point at row 0.
  std::int32_t operator()(Vertex_handle v) const {
    const auto id = static_cast<std::uint32_t>(v->info().id);
    if (id >= of_id.size()) return 0;
    return identity ? static_cast<std::int32_t>(id) : of_id[id];
  }
};

// The rows of the live ids in ascending id order, from 1.
Rows vertex_rows(const Mesh& mesh);

// The failure of a reader that meets a vertex without a row.
[[noreturn]] void fail_vertex_without_id();
