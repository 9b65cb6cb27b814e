// Rows of the vertices table by vertex id.
#include "output/rows.h"

#include <stdexcept>

Rows vertex_rows(const Mesh& mesh) {
  Rows rows;
  rows.of_id.assign(mesh.vertex_by_id.size() + 1, 0);
  std::int32_t n = 0;
  // With ids 1 and 3 live and 2 empty, of_id ends as 0, 1, 0, 2.
  for (std::size_t k = 1; k <= mesh.vertex_by_id.size(); ++k) {
    if (mesh.vertex_by_id[k - 1] != Vertex_handle()) rows.of_id[k] = ++n;
  }
  rows.count = n;
  // Without a gap n kept pace with k, so a lookup can return the id itself without reading of_id.
  rows.identity = static_cast<std::size_t>(n) == mesh.vertex_by_id.size();
  return rows;
}

void fail_vertex_without_id() {
  throw std::runtime_error("the mesh has a vertex without an id");
}
