// Hands out vertex ids and fills the attribute rows of vertices the triangulation made.
#include "mesh/ids.h"

#include "mesh/missing.h"  // for NA_DOUBLE

#include <algorithm>
#include <vector>

namespace {

template <typename T>
void make_room(std::vector<T>& v, std::size_t size) {
  if (v.capacity() < size) v.reserve(std::max(size, 2 * v.capacity()));
}

}  // namespace

void reserve_ids(Mesh& mesh, std::size_t total) {
  make_room(mesh.vertex_by_id, total);
  make_room(mesh.origin_by_id, total);
  for (auto& column : mesh.attr_values) make_room(column, total);
}

std::int32_t assign_id(Mesh& mesh, Vertex_handle v, std::int32_t origin) {
  mesh.vertex_by_id.push_back(v);
  mesh.origin_by_id.push_back(origin);
  for (auto& column : mesh.attr_values) column.push_back(NA_DOUBLE);
  const auto id = static_cast<std::int32_t>(mesh.vertex_by_id.size());
  v->info().id = id;
  return id;
}

namespace {

// The face of the snapshot's copy of an old neighbour of v: the location of
// v's point starts there, a few faces away. Null when the snapshot does not
// know its vertices by id or v has no old neighbour.
CDT::Face_handle near_face(Vertex_handle v, const Snapshot& snapshot) {
  const std::vector<CDT::Vertex_handle>& by_id = snapshot.by_id;
  if (by_id.empty()) return CDT::Face_handle();
  auto vc = v->incident_vertices(), done = vc;
  if (vc == nullptr) return CDT::Face_handle();
  do {
    const auto id = static_cast<std::size_t>(vc->info().id);
    if (id > 0 && id < by_id.size() && by_id[id] != CDT::Vertex_handle())
      return by_id[id]->face();
  } while (++vc != done);
  return CDT::Face_handle();
}

}  // namespace

std::int32_t assign_missing_ids(Mesh& mesh, const Snapshot& snapshot,
                                std::int32_t origin) {
  if (mesh.cdt.number_of_vertices() == 0) return 0;
  // Every live id holds its own finite vertex: when they are as many as the
  // vertices, none lacks an id and the sweep has nothing to visit.
  if (mesh.vertex_by_id.size() - mesh.removed_ids == mesh.cdt.number_of_vertices())
    return 0;
  // The vertices without an id, found from the end of the storage order,
  // where new vertices go unless they fill the places of removed ones: the
  // first of them in storage order is found going back, then they are
  // numbered going forward from it.
  const std::size_t missing =
      mesh.cdt.number_of_vertices() - (mesh.vertex_by_id.size() - mesh.removed_ids);
  const auto first = mesh.cdt.finite_vertices_begin();
  const auto end = mesh.cdt.finite_vertices_end();
  auto from = end;
  for (std::size_t left = missing; left > 0 && from != first;) {
    --from;
    if (from->info().id == 0) --left;
  }
  reserve_ids(mesh, mesh.vertex_by_id.size() + missing);
  std::int32_t count = 0;
  std::vector<Pending> pending;
  if (snapshot.valid) pending.reserve(missing);
  for (auto v = from; v != end; ++v) {
    if (v->info().id != 0) continue;
    const std::int32_t id = assign_id(mesh, v, origin);
    ++count;
    if (snapshot.valid)
      pending.push_back(
          {v->point(), static_cast<std::size_t>(id - 1), near_face(v, snapshot)});
  }
  if (!pending.empty()) interpolate_attributes(mesh, snapshot, pending);
  return count;
}
