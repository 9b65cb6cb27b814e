// Segment and point removal with the clean-up of stranded crossing vertices.
#include "mesh/removal.h"

#include "mesh/guard.h"
#include "mesh/ids.h"
#include "mesh/mesh.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Whether any edge incident to v is constrained.
bool has_constrained_incident_edge(const Mesh& mesh, Vertex_handle v) {
  if (mesh.cdt.dimension() < 1) return false;
  auto ec = mesh.cdt.incident_edges(v), done = ec;
  if (ec == nullptr) return false;
  do {
    if (mesh.cdt.is_constrained(*ec)) return true;
  } while (++ec != done);
  return false;
}

// The crossing vertices whose standing a removal may have changed, by id.
using WorkList = std::set<std::int32_t>;

void note_crossings(const Mesh& mesh, const Constraint_id& c, WorkList& work) {
  for (auto it = mesh.cdt.vertices_in_constraint_begin(c);
       it != mesh.cdt.vertices_in_constraint_end(c); ++it) {
    const std::int32_t id = (*it)->info().id;
    if (id > 0 && mesh.origin_by_id[id - 1] == ORIGIN_CROSSING) work.insert(id);
  }
}

// The constraints that pass through v, each once, found from its incident
// constrained edges.
std::vector<Constraint_id> constraints_through(const Mesh& mesh, Vertex_handle v) {
  std::vector<Constraint_id> out;
  if (mesh.cdt.dimension() < 1) return out;
  auto ec = mesh.cdt.incident_edges(v), done = ec;
  if (ec == nullptr) return out;
  do {
    if (mesh.cdt.is_infinite(ec) || !mesh.cdt.is_constrained(*ec)) continue;
    Vertex_handle a = ec->first->vertex(Triangulation::ccw(ec->second));
    Vertex_handle b = ec->first->vertex(Triangulation::cw(ec->second));
    for (auto ctx = mesh.cdt.contexts_begin(a, b); ctx != mesh.cdt.contexts_end(a, b);
         ++ctx) {
      const Constraint_id id = ctx->id();
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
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

// Removes live segment s and notes the crossing vertices on it. The registry
// slot is emptied before the triangulation frees the constraint.
void remove_segment(Mesh& mesh, std::int32_t s, WorkList& work) {
  Constraint_id c = mesh.segment_registry[s - 1];
  mesh.segment_registry[s - 1] = Constraint_id();
  mesh.segment_of_constraint.erase(c);
  note_crossings(mesh, c, work);
  remove_numbered_constraint(mesh, c);
}

int constrained_degree(const Mesh& mesh, Vertex_handle v) {
  int n = 0;
  auto ec = mesh.cdt.incident_edges(v), done = ec;
  if (ec == nullptr) return 0;
  do {
    if (mesh.cdt.is_constrained(*ec)) ++n;
  } while (++ec != done);
  return n;
}

// The live segments through crossing vertex w when w joins nothing any more:
// every constraint through w is a live segment that passes it (none ends
// there), and all of them run along the same two constrained edges, so no
// two cross at w. Empty when w is still a crossing or held otherwise.
std::vector<std::int32_t> stranded_segments(const Mesh& mesh, Vertex_handle w) {
  std::vector<std::int32_t> segments;
  if (constrained_degree(mesh, w) != 2) return segments;
  for (const Constraint_id& c : constraints_through(mesh, w)) {
    auto it = mesh.segment_of_constraint.find(c);
    if (it == mesh.segment_of_constraint.end() || constraint_first(mesh, c) == w ||
        constraint_last(mesh, c) == w) {
      return {};
    }
    segments.push_back(it->second);
  }
  std::sort(segments.begin(), segments.end());
  return segments;
}

// Removes w from the segments that alone hold it, and then from the mesh: in
// each of them w's two neighbours are joined by a straight piece, so every
// segment keeps every other vertex it had and no crossing is recomputed. The
// work grows with the edges at w, not with the segments' lengths. When the
// piece cannot be laid, the segments along it count as removed and the error
// names the first. A vertex whose neighbours some other constraint already
// joins straight stays.
void reroute_without(Mesh& mesh, const std::vector<std::int32_t>& segments,
                     Vertex_handle w) {
  Vertex_handle u, x;
  if (!mesh.cdt.take_out(w, u, x)) return;
  std::vector<Constraint_id> ids;
  for (std::int32_t s : segments) ids.push_back(mesh.segment_registry[s - 1]);
  remove_vertex(mesh, w);
  try {
    mesh.cdt.join(u, x);
  } catch (const std::exception& e) {
    // The triangulation has freed these constraints: their slots go empty.
    for (std::size_t k = 0; k < segments.size(); ++k) {
      mesh.segment_registry[segments[k] - 1] = Constraint_id();
      mesh.segment_of_constraint.erase(ids[k]);
      mesh.constraint_numbers.number.erase(ids[k].vl_ptr());
    }
    fail("segment %d was removed: joining it again without a stale crossing failed: %s",
         static_cast<int>(segments.front()), e.what());
  }
}

// Prunes the crossing vertices of the work list, in id order.
void prune_work(Mesh& mesh, WorkList& work) {
  while (!work.empty()) {
    const std::int32_t id = *work.begin();
    work.erase(work.begin());
    Vertex_handle w = mesh.vertex_by_id[id - 1];
    if (w == Vertex_handle() || mesh.origin_by_id[id - 1] != ORIGIN_CROSSING) continue;
    if (!has_constrained_incident_edge(mesh, w)) {
      remove_vertex(mesh, w);
      continue;
    }
    const std::vector<std::int32_t> segments = stranded_segments(mesh, w);
    if (!segments.empty()) reroute_without(mesh, segments, w);
  }
}

// Prunes what the removals of a call left, and gives ids to any vertex a
// re-routed segment made, so none reaches a reader.
void finish_removal(Mesh& mesh, WorkList& work) {
  prune_work(mesh, work);
  Snapshot none;
  assign_missing_ids(mesh, none, ORIGIN_CROSSING);
}

// Runs a removal call; when it stops part-way, the crossings of what it
// already removed are pruned before the failure goes on.
template <typename Body>
void with_pruning(Mesh& mesh, Body body) {
  WorkList work;
  try {
    body(work);
  } catch (...) {
    try {
      finish_removal(mesh, work);
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  finish_removal(mesh, work);
}

}  // namespace

void remove_segment(Mesh& mesh, std::int32_t s) {
  with_pruning(mesh, [&](WorkList& work) { remove_segment(mesh, s, work); });
}

namespace {

std::int32_t remove_segments_unguarded(Mesh& mesh, const int* from, std::size_t n,
                                       const int* to, std::size_t nto, const int* ids,
                                       std::size_t nids) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  if (nto < n) fail("to must have one value per from");
  with_pruning(mesh, [&](WorkList& work) {
    for (std::size_t i = 0; i < nids; ++i) {
      if (!segment_is_live(mesh, ids[i])) fail("segment %d is not in the mesh", ids[i]);
      remove_segment(mesh, ids[i], work);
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
        if ((f == a && l == b) || (f == b && l == a))
          found = static_cast<std::int32_t>(s);
      }
      if (found == 0) fail("no segment between vertices %d and %d", from[j], to[j]);
      remove_segment(mesh, found, work);
    }
  });
  return static_cast<std::int32_t>(nids + n);
}

std::int32_t remove_points_unguarded(Mesh& mesh, const int* ids, std::size_t n) {
  ensure_editable(mesh);
  drop_mesher(mesh);
  with_pruning(mesh, [&](WorkList& work) {
    for (std::size_t i = 0; i < n; ++i) {
      const int v = ids[i];
      Vertex_handle w = vertex_of_id(mesh, v);
      if (w == Vertex_handle()) fail("vertex id %d is not in the mesh", v);
      for (std::size_t s = 1; s <= mesh.segment_registry.size(); ++s) {
        const Constraint_id& c = mesh.segment_registry[s - 1];
        if (c == Constraint_id()) continue;
        if (constraint_first(mesh, c) == w || constraint_last(mesh, c) == w) {
          remove_segment(mesh, static_cast<std::int32_t>(s), work);
        }
      }
      std::vector<Constraint_id> hull_through;
      for (const Constraint_id& c : mesh.hull_constraints) {
        auto b = mesh.cdt.vertices_in_constraint_begin(c),
             e = mesh.cdt.vertices_in_constraint_end(c);
        if (std::find(b, e, w) != e) hull_through.push_back(c);
      }
      for (const Constraint_id& c : hull_through) {
        note_crossings(mesh, c, work);
        mesh.hull_constraints.erase(c);
        remove_numbered_constraint(mesh, c);
      }
      if (has_constrained_incident_edge(mesh, w)) {
        fail("vertex %d lies inside a constraint; remove that segment first", v);
      }
      remove_vertex(mesh, w);
    }
  });
  return static_cast<std::int32_t>(n);
}

}  // namespace

std::int32_t remove_segments(Mesh& mesh, const int* from, std::size_t n, const int* to,
                             std::size_t nto, const int* ids, std::size_t nids) {
  return guard_edit(
      mesh, [&] { return remove_segments_unguarded(mesh, from, n, to, nto, ids, nids); },
      [] {});
}

std::int32_t remove_points(Mesh& mesh, const int* ids, std::size_t n) {
  return guard_edit(
      mesh, [&] { return remove_points_unguarded(mesh, ids, n); }, [] {});
}

void prune_crossings(Mesh& mesh) {
  WorkList work;
  for (std::size_t id = 1; id <= mesh.vertex_by_id.size(); ++id) {
    if (mesh.vertex_by_id[id - 1] != Vertex_handle() &&
        mesh.origin_by_id[id - 1] == ORIGIN_CROSSING) {
      work.insert(static_cast<std::int32_t>(id));
    }
  }
  prune_work(mesh, work);
}
