// A failed CGAL call can leave the triangulation half-changed: detect it and
// build a sound one again from the vertex ids and the constraints' vertex lists.
#include "mesh/rebuild.h"

#include "mesh/ids.h"

#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <utility>
#include <vector>

namespace {

using Path = std::vector<Point>;

Path path_of(const Mesh& mesh, const Constraint_id& c) {
  Path path;
  for (auto it = mesh.cdt.vertices_in_constraint_begin(c);
       it != mesh.cdt.vertices_in_constraint_end(c); ++it) {
    path.push_back((*it)->point());
  }
  return path;
}

// Inserts a constraint along the path and numbers it; the empty id when the
// path collapses to one vertex.
Constraint_id insert_path(Mesh& mesh, const Path& path) {
  Constraint_id c = mesh.cdt.insert_constraint(path.begin(), path.end());
  if (c != Constraint_id())
    mesh.constraint_numbers.number[c.vl_ptr()] = mesh.constraint_numbers.next++;
  return c;
}

// Whether every face has its vertices and neighbours, each neighbour shares
// the edge between them and points back across it, and every vertex lies on
// its face. CGAL's own test walks around vertices and would follow a pointer
// that a change failing part-way left unset, or circle for ever.
bool is_linked(const Triangulation& cdt) {
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
    for (int i = 0; i < 3; ++i) {
      if (f->vertex(i) == Vertex_handle()) return false;
    }
    for (int i = 0; i < 3; ++i) {
      const Face_handle n = f->neighbor(i);
      if (n == Face_handle()) return false;
      const Vertex_handle a = f->vertex(Triangulation::ccw(i));
      const Vertex_handle b = f->vertex(Triangulation::cw(i));
      int j = 0;
      while (j < 3 && n->neighbor(j) != Face_handle(f)) ++j;
      if (j == 3 || n->vertex(Triangulation::ccw(j)) != b ||
          n->vertex(Triangulation::cw(j)) != a)
        return false;
    }
  }
  for (auto v = cdt.all_vertices_begin(); v != cdt.all_vertices_end(); ++v) {
    const Face_handle f = v->face();
    if (f == Face_handle() || !f->has_vertex(v)) return false;
  }
  return true;
}

}  // namespace

bool triangulation_is_sound(const Mesh& mesh) {
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() == 2 && !is_linked(cdt)) return false;
  try {
    // CGAL's test asserts as it goes; its assertions throw in this library.
    if (!cdt.is_valid()) return false;
  } catch (...) {
    return false;
  }
  if (cdt.dimension() < 2) return true;
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    if (CGAL::orientation(f->vertex(0)->point(), f->vertex(1)->point(),
                          f->vertex(2)->point()) != CGAL::LEFT_TURN) {
      return false;
    }
  }
  return true;
}

void rebuild_mesh(Mesh& mesh) {
  drop_mesher(mesh);
  // Read everything needed from the old triangulation before clearing it.
  using Entry = std::pair<Point, std::size_t>;  // position, slot
  std::vector<Entry> vertices;
  for (std::size_t slot = 0; slot < mesh.vertex_by_id.size(); ++slot) {
    if (mesh.vertex_by_id[slot] != Vertex_handle())
      vertices.emplace_back(mesh.vertex_by_id[slot]->point(), slot);
  }
  std::vector<std::pair<std::size_t, Path>> segments;  // registry slot, path
  for (std::size_t s = 0; s < mesh.segment_registry.size(); ++s) {
    if (mesh.segment_registry[s] != Constraint_id())
      segments.emplace_back(s, path_of(mesh, mesh.segment_registry[s]));
  }
  std::vector<Path> hull;
  for (const Constraint_id& c : mesh.hull_constraints) hull.push_back(path_of(mesh, c));

  mesh.segment_of_constraint.clear();
  mesh.hull_constraints.clear();
  mesh.cdt.clear();
  mesh.constraint_numbers.number.clear();

  using Traits =
      CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Entry>>;
  CGAL::spatial_sort(vertices.begin(), vertices.end(), Traits());
  Face_handle hint;
  for (const Entry& e : vertices) {
    Vertex_handle v = mesh.cdt.insert(e.first, hint);
    hint = v->face();
    if (v->info().id != 0) {
      // Two ids at one point: the vertex keeps the first, the other is removed.
      mesh.vertex_by_id[e.second] = Vertex_handle();
      ++mesh.removed_ids;
      continue;
    }
    v->info().id = static_cast<std::int32_t>(e.second + 1);
    mesh.vertex_by_id[e.second] = v;
  }
  for (const auto& s : segments) {
    const Constraint_id c = insert_path(mesh, s.second);
    mesh.segment_registry[s.first] = c;
    if (c != Constraint_id())
      mesh.segment_of_constraint[c] = static_cast<std::int32_t>(s.first + 1);
  }
  for (const Path& path : hull) {
    const Constraint_id c = insert_path(mesh, path);
    if (c != Constraint_id()) mesh.hull_constraints.insert(c);
  }
  // Paths that cross where the damaged triangulation let them made new vertices.
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
}
