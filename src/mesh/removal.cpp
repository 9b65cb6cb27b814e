// Segment and point removal with the clean-up of stranded crossing vertices.
#include "mesh/removal.h"

#include "mesh/ids.h"

#include <algorithm>
#include <set>

namespace {

// The constraints that pass through v, found from its incident constrained edges.
std::set<Constraint_id, ConstraintLess> constraints_through(Mesh& mesh, Vertex_handle v) {
  std::set<Constraint_id, ConstraintLess> out{ConstraintLess{&mesh.constraint_numbers}};
  if (mesh.cdt.dimension() < 1) return out;
  auto ec = mesh.cdt.incident_edges(v), done = ec;
  if (ec == nullptr) return out;
  do {
    if (mesh.cdt.is_infinite(ec) || !mesh.cdt.is_constrained(*ec)) continue;
    Vertex_handle a = ec->first->vertex(CDT::ccw(ec->second));
    Vertex_handle b = ec->first->vertex(CDT::cw(ec->second));
    for (auto ctx = mesh.cdt.contexts_begin(a, b); ctx != mesh.cdt.contexts_end(a, b);
         ++ctx) {
      out.insert(ctx->id());
    }
  } while (++ec != done);
  return out;
}

void remove_vertex(Mesh& mesh, Vertex_handle v) {
  const std::int32_t id = v->info().id;
  mesh.cdt.remove(v);
  if (id > 0) {
    mesh.vertex_by_id[id - 1] = Vertex_handle();
    ++mesh.removed_ids;
  }
}

// Gives ids to vertices that re-routed segments created, so none reaches a reader.
void finish_removal(Mesh& mesh) {
  prune_crossings(mesh);
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
}

}  // namespace

bool has_constrained_incident_edge(const Mesh& mesh, Vertex_handle v) {
  if (mesh.cdt.dimension() < 1) return false;
  auto ec = mesh.cdt.incident_edges(v), done = ec;
  if (ec == nullptr) return false;
  do {
    if (mesh.cdt.is_constrained(*ec)) return true;
  } while (++ec != done);
  return false;
}

void remove_segment(Mesh& mesh, std::int32_t s) {
  Constraint_id c = mesh.segment_registry[s - 1];
  mesh.segment_of_constraint.erase(c);
  remove_numbered_constraint(mesh, c);
  mesh.segment_registry[s - 1] = Constraint_id();
}

std::int32_t remove_segments(Mesh& mesh, const int* from, std::size_t n, const int* to,
                             std::size_t nto, const int* ids, std::size_t nids) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  if (nto < n) fail("to must have one value per from");
  for (std::size_t i = 0; i < nids; ++i) {
    if (!segment_is_live(mesh, ids[i])) fail("segment %d is not in the mesh", ids[i]);
    remove_segment(mesh, ids[i]);
  }
  for (std::size_t j = 0; j < n; ++j) {
    Vertex_handle a = vertex_of_id(mesh, from[j]);
    if (a == Vertex_handle()) fail("vertex id %d is not in the mesh", from[j]);
    Vertex_handle b = vertex_of_id(mesh, to[j]);
    if (b == Vertex_handle()) fail("vertex id %d is not in the mesh", to[j]);
    std::int32_t found = 0;
    for (std::size_t s = mesh.segment_registry.size(); s >= 1 && found == 0; --s) {
      const Constraint_id& c = mesh.segment_registry[s - 1];
      if (c == Constraint_id()) continue;
      Vertex_handle f = constraint_first(mesh, c), l = constraint_last(mesh, c);
      if ((f == a && l == b) || (f == b && l == a)) found = static_cast<std::int32_t>(s);
    }
    if (found == 0) fail("no segment between vertices %d and %d", from[j], to[j]);
    remove_segment(mesh, found);
  }
  finish_removal(mesh);
  return static_cast<std::int32_t>(nids + n);
}

std::int32_t remove_points(Mesh& mesh, const int* ids, std::size_t n) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  for (std::size_t i = 0; i < n; ++i) {
    const int v = ids[i];
    Vertex_handle w = vertex_of_id(mesh, v);
    if (w == Vertex_handle()) fail("vertex id %d is not in the mesh", v);
    for (std::size_t s = 1; s <= mesh.segment_registry.size(); ++s) {
      const Constraint_id& c = mesh.segment_registry[s - 1];
      if (c == Constraint_id()) continue;
      if (constraint_first(mesh, c) == w || constraint_last(mesh, c) == w) {
        remove_segment(mesh, static_cast<std::int32_t>(s));
      }
    }
    std::vector<Constraint_id> hull_through;
    for (const Constraint_id& c : mesh.hull_constraints) {
      auto b = mesh.cdt.vertices_in_constraint_begin(c),
           e = mesh.cdt.vertices_in_constraint_end(c);
      if (std::find(b, e, w) != e) hull_through.push_back(c);
    }
    for (const Constraint_id& c : hull_through) {
      mesh.hull_constraints.erase(c);
      remove_numbered_constraint(mesh, c);
    }
    if (has_constrained_incident_edge(mesh, w)) {
      fail("vertex %d lies inside a constraint; remove that segment first", v);
    }
    remove_vertex(mesh, w);
  }
  finish_removal(mesh);
  return static_cast<std::int32_t>(n);
}

void prune_crossings(Mesh& mesh) {
  std::size_t id = 1;
  while (id <= mesh.vertex_by_id.size()) {
    Vertex_handle w = mesh.vertex_by_id[id - 1];
    if (w == Vertex_handle() || mesh.origin_by_id[id - 1] != ORIGIN_CROSSING) {
      ++id;
      continue;
    }
    if (!has_constrained_incident_edge(mesh, w)) {
      remove_vertex(mesh, w);
      id = 1;
      continue;
    }
    // The live segments through w, found from the constraints at w.
    bool ends_here = false;
    int live = 0;
    std::int32_t s = 0;
    for (const Constraint_id& c : constraints_through(mesh, w)) {
      auto it = mesh.segment_of_constraint.find(c);
      if (it == mesh.segment_of_constraint.end()) continue;
      if (constraint_first(mesh, c) == w || constraint_last(mesh, c) == w)
        ends_here = true;
      ++live;
      s = std::max(s, it->second);
    }
    if (ends_here || live != 1) {
      ++id;
      continue;
    }
    Constraint_id c = mesh.segment_registry[s - 1];
    Vertex_handle a = constraint_first(mesh, c), b = constraint_last(mesh, c);
    mesh.segment_of_constraint.erase(c);
    remove_numbered_constraint(mesh, c);
    bool removed = false;
    if (!has_constrained_incident_edge(mesh, w)) {
      remove_vertex(mesh, w);
      removed = true;
    }
    Constraint_id fresh = insert_numbered_constraint(mesh, a, b);
    mesh.segment_registry[s - 1] = fresh;
    mesh.segment_of_constraint[fresh] = s;
    id = removed ? 1 : id + 1;
  }
}
