// Hands out vertex ids and fills the attribute rows of vertices the triangulation made.
#include "mesh/ids.h"

#include "mesh/missing.h"  // for NA_DOUBLE

#include <vector>

std::int32_t assign_id(Mesh& mesh, Vertex_handle v, std::int32_t origin) {
  mesh.vertex_by_id.push_back(v);
  mesh.origin_by_id.push_back(origin);
  for (auto& column : mesh.attr_values) column.push_back(NA_DOUBLE);
  const auto id = static_cast<std::int32_t>(mesh.vertex_by_id.size());
  v->info().id = id;
  return id;
}

std::int32_t assign_missing_ids(Mesh& mesh, const Snapshot& snapshot,
                                std::int32_t origin) {
  if (mesh.cdt.number_of_vertices() == 0) return 0;
  // Every live id holds its own finite vertex: when they are as many as the
  // vertices, none lacks an id and the sweep has nothing to visit.
  if (mesh.vertex_by_id.size() - mesh.removed_ids == mesh.cdt.number_of_vertices())
    return 0;
  std::int32_t count = 0;
  std::vector<Pending> pending;
  for (auto v = mesh.cdt.finite_vertices_begin(); v != mesh.cdt.finite_vertices_end();
       ++v) {
    if (v->info().id != 0) continue;
    const std::int32_t id = assign_id(mesh, v, origin);
    ++count;
    if (snapshot.valid) pending.push_back({v->point(), static_cast<std::size_t>(id - 1)});
  }
  if (!pending.empty()) interpolate_attributes(mesh, snapshot, pending);
  return count;
}
