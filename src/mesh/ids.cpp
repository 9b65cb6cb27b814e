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

// A face of the snapshot near v, where the location of v's point starts:
// the copy of what v's face held when the snapshot was taken, where the
// snapshot keeps the copies of the faces (the insertion of v took its faces'
// places from the faces around its point, or from faces that took theirs
// before), else the face of the copy of an old neighbour of v, a few faces
// away. Null when the snapshot does not know its vertices by id or v has no
// old neighbour.
CDT::Face_handle near_face(Vertex_handle v, const Snapshot& snapshot) {
  const std::vector<CDT::Vertex_handle>& by_id = snapshot.by_id;
  if (by_id.empty()) return CDT::Face_handle();
  const std::size_t stamp = v->face()->time_stamp();
  if (stamp < snapshot.twin.size() && snapshot.twin[stamp] != CDT::Face_handle())
    return snapshot.twin[stamp];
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
  // where new vertices go unless they fill the places of removed ones.
  std::size_t missing =
      mesh.cdt.number_of_vertices() - (mesh.vertex_by_id.size() - mesh.removed_ids);
  std::vector<Vertex_handle> found;
  found.reserve(missing);
  const auto first = mesh.cdt.finite_vertices_begin();
  for (auto v = mesh.cdt.finite_vertices_end(); missing > 0 && v != first;) {
    --v;
    if (v->info().id != 0) continue;
    found.push_back(v);
    --missing;
  }
  reserve_ids(mesh, mesh.vertex_by_id.size() + found.size());
  std::int32_t count = 0;
  std::vector<Pending> pending;
  if (snapshot.valid) pending.reserve(found.size());
  // The vertices' first faces and what they lead to are requested ahead:
  // they lie scattered in memory.
  constexpr std::size_t AHEAD = 8;
  const std::size_t n_found = found.size();
  for (std::size_t k = 0; k < n_found; ++k) {
    if (k + 2 * AHEAD < n_found)
      __builtin_prefetch(&*found[n_found - 1 - k - 2 * AHEAD]->face());
    if (snapshot.valid && k + AHEAD < n_found) {
      const Face_handle ahead = found[n_found - 1 - k - AHEAD]->face();
      const std::size_t stamp = ahead->time_stamp();
      if (stamp < snapshot.twin.size()) {
        __builtin_prefetch(&snapshot.twin[stamp]);
      } else {
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&ahead->vertex(i)->info());
      }
    }
    const Vertex_handle v = found[n_found - 1 - k];
    const std::int32_t id = assign_id(mesh, v, origin);
    ++count;
    if (snapshot.valid)
      pending.push_back(
          {v->point(), static_cast<std::size_t>(id - 1), near_face(v, snapshot)});
  }
  if (!pending.empty()) interpolate_attributes(mesh, snapshot, pending);
  return count;
}
