// Setting up a run's domain: hull constraints, the marked faces and the engine.
#include "refine/domain_setup.h"

#include "mesh/domain.h"
#include "mesh/face_regions.h"
#include "mesh/stamp_table.h"
#include "refine/mesher.h"
#include "refine/region_setup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

// Units in the last place of the larger coordinate of a and b.
double ulp_of(const Point& a, const Point& b) {
  const double m = std::max(std::max(std::fabs(a.x()), std::fabs(a.y())),
                            std::max(std::fabs(b.x()), std::fabs(b.y())));
  return std::nextafter(m, std::numeric_limits<double>::infinity()) - m;
}

// Whether some hull constraint through the constrained edge p-q runs from a
// to b (in either direction).
bool on_hull_constraint_between(const Mesh& mesh, Vertex_handle p, Vertex_handle q,
                                Vertex_handle a, Vertex_handle b) {
  const Triangulation& cdt = mesh.cdt;
  for (auto ctx = cdt.contexts_begin(p, q); ctx != cdt.contexts_end(p, q); ++ctx) {
    if (!mesh.hull_constraints.count(ctx->id())) continue;
    auto last = ctx->vertices_end();
    --last;
    const Vertex_handle first = *ctx->vertices_begin();
    if ((first == a && *last == b) || (first == b && *last == a)) return true;
  }
  return false;
}

// Whether a hull edge (a, b) is bypassed by hull constraints behind it, through
// the vertices of the faces behind it; constraining (a, b) as well would make
// the faces between them flat faces of the domain. Two kinds of region count:
// - A split point that rounds a hair outside the closed hull leaves a sliver
//   (or a chain of them) between the new hull edge and the hull constraints:
//   the faces reached from f without crossing a constraint, however many,
//   all within 16 ulps of the edge, and bounded by hull constraints.
// - The hull constraint that once ran along (a, b) itself, split since at
//   points rounded inside the hull or rerouted through vertices beside it:
//   every wall of the region is a piece of it. Each split moves the chain by
//   rounding only, but the moves add up, so no distance bounds this region.
// A full-size face behind a hull edge bounded otherwise is a face to close
// and refine.
bool bypassed_by_hull(const Mesh& mesh, Face_handle f, Vertex_handle a, Vertex_handle b) {
  const Triangulation& cdt = mesh.cdt;
  if (cdt.is_infinite(f)) return false;
  const Point &pa = a->point(), &pb = b->point();
  const double ex = pb.x() - pa.x(), ey = pb.y() - pa.y();
  const double u = ulp_of(pa, pb);
  const auto near_edge = [&](const Point& pv) {
    const double cross = ex * (pv.y() - pa.y()) - ey * (pv.x() - pa.x());
    return cross * cross <= 256 * u * u * (ex * ex + ey * ey);
  };
  std::vector<Face_handle> region{f};
  std::unordered_set<const void*> seen{&*f};
  bool walled = false;  // some hull constraint bounds the region
  bool thin = true;     // a sliver of the first kind so far
  bool own = true;      // walled by pieces of the constraint along (a, b) so far
  for (std::size_t k = 0; k < region.size(); ++k) {
    const Face_handle g = region[k];
    for (int i = 0; i < 3; ++i) {
      thin = thin && near_edge(g->vertex(i)->point());
      const Vertex_handle p = g->vertex(Triangulation::ccw(i));
      const Vertex_handle q = g->vertex(Triangulation::cw(i));
      const Face_handle n = g->neighbor(i);
      if (g->is_constrained(i)) {
        if (count_hull_constraints(mesh, p, q) == 0) return false;
        own = own && on_hull_constraint_between(mesh, p, q, a, b);
        walled = true;
      } else if (!cdt.is_infinite(n) && seen.insert(&*n).second) {
        // Not the way out to the outside (the edge itself, or another open
        // hull edge along the same line): the region goes on.
        region.push_back(n);
      }
      if (!thin && !own) return false;
    }
  }
  return walled;
}

// Whether a hull constraint already runs between a and b: one that the
// engine rerouted through vertices just inside the hull edge (a, b). A new
// constraint along the edge would be rerouted the same way, and the edge
// would open again, as often as it was closed.
bool joined_by_hull_constraint(const Mesh& mesh, Vertex_handle a, Vertex_handle b) {
  for (const Constraint_id& c : mesh.hull_constraints) {
    auto it = mesh.cdt.vertices_in_constraint_begin(c);
    const auto end = mesh.cdt.vertices_in_constraint_end(c);
    const Vertex_handle first = *it;
    Vertex_handle last = first;
    for (; it != end; ++it) last = *it;
    if ((first == a && last == b) || (first == b && last == a)) return true;
  }
  return false;
}

// The convex-hull edges that no hull constraint covers, each as the pair
// (a, b) of its ends in the hull's turn; empty when the domain does not close
// the hull.
std::vector<std::pair<Vertex_handle, Vertex_handle>> open_hull_edges(const Mesh& mesh) {
  std::vector<std::pair<Vertex_handle, Vertex_handle>> open_edges;
  if (!closes_hull(mesh)) return open_edges;
  const Triangulation& cdt = mesh.cdt;
  auto fc = cdt.incident_faces(cdt.infinite_vertex()), done = fc;
  do {
    const int i = fc->index(cdt.infinite_vertex());
    Vertex_handle a = fc->vertex(Triangulation::ccw(i)),
                  b = fc->vertex(Triangulation::cw(i));
    if (fc->is_constrained(i) && count_hull_constraints(mesh, a, b) != 0) continue;
    if (!fc->is_constrained(i) && (joined_by_hull_constraint(mesh, a, b) ||
                                   bypassed_by_hull(mesh, fc->neighbor(i), a, b)))
      continue;
    open_edges.emplace_back(a, b);
  } while (++fc != done);
  return open_edges;
}

// The ids of the ends of the edges, in a canonical order.
std::vector<std::pair<std::int32_t, std::int32_t>> ends_of(
    const std::vector<std::pair<Vertex_handle, Vertex_handle>>& edges) {
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (const auto& e : edges) ends.emplace_back(e.first->info().id, e.second->info().id);
  std::sort(ends.begin(), ends.end());
  return ends;
}

// Sets every face's in-domain mark as a new engine takes it: from the seeds,
// or by the selection rule over the depths, the outside left out either way.
void mark_domain(Mesh& mesh, Mesher& m) {
  if (!mesh.seeds.empty()) {
    // The readers show the domain that seeds leave by the same rule.
    mark_seed_domain(mesh, mesh.seeds);
    return;
  }
  label_face_depths(mesh);
  if (mesh.cdt.dimension() == 2) {
    const bool has_segment = has_live_segment(mesh);
    for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f) {
      f->set_in_domain(face_selected(mesh.cdt, f, mesh.domain_mode, has_segment));
    }
  }
  m.unmark_outside();
}

// Whether the marks a new engine would set differ from those the engine has
// now; the marks are left as they were.
bool marks_moved(Mesh& mesh, Mesher& m) {
  std::vector<unsigned char> kept;
  for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f)
    stamp_entry(kept, f->time_stamp()) = f->is_in_domain();
  mark_domain(mesh, m);
  bool moved = false;
  for (auto f = mesh.cdt.all_faces_begin(); f != mesh.cdt.all_faces_end(); ++f) {
    moved = moved || f->is_in_domain() != static_cast<bool>(kept[f->time_stamp()]);
    f->set_in_domain(kept[f->time_stamp()]);
  }
  return moved;
}

}  // namespace

bool closes_hull(const Mesh& mesh) {
  return mesh.seeds.empty() && (!has_live_segment(mesh) || mesh.domain_mode == 0);
}

void set_up_domain(Mesh& mesh) {
  if (mesh.mesher) return;
  close_hull(mesh);
  make_mesher(mesh);
}

void close_hull(Mesh& mesh) {
  const auto open_edges = open_hull_edges(mesh);
  if (open_edges.empty()) return;
  drop_mesher(mesh);
  for (const auto& e : open_edges) {
    mesh.hull_constraints.insert(insert_numbered_constraint(mesh, e.first, e.second));
  }
}

bool engine_outdated(Mesh& mesh) {
  Mesher& m = engine_of(mesh);
  // Hull edges that closing could not cover when the engine was built are
  // no news; new ones are, once the engine has inserted since.
  if (m.inserted_since_build() && ends_of(open_hull_edges(mesh)) != m.open_hull)
    return true;
  if (!m.constraints_rerouted()) return false;
  if (marks_moved(mesh, m)) return true;
  m.domain_confirmed();
  return false;
}

bool may_outdate(Mesh& mesh, Vertex_handle v) {
  if (!closes_hull(mesh)) return false;
  const Triangulation& cdt = mesh.cdt;
  auto fc = cdt.incident_faces(v), done = fc;
  do {
    if (!cdt.is_infinite(fc)) continue;
    const int i = fc->index(cdt.infinite_vertex());
    if (!fc->is_constrained(i)) return true;
    if (count_hull_constraints(mesh, fc->vertex(Triangulation::ccw(i)),
                               fc->vertex(Triangulation::cw(i))) == 0)
      return true;
  } while (++fc != done);
  return false;
}

bool renew_engine(Mesh& mesh) {
  if (!engine_outdated(mesh)) return false;
  drop_mesher(mesh);
  set_up_domain(mesh);
  return true;
}

void make_mesher(Mesh& mesh) {
  mesh.criteria.owner = &mesh;
  auto engine = std::make_unique<Mesher>(mesh.cdt, mesh.criteria);
  Mesher& m = *engine;
  mesh.mesher = std::move(engine);
  mark_domain(mesh, m);
  build_region_map(mesh);
  build_kept_edges(mesh);
  m.open_hull = ends_of(open_hull_edges(mesh));
  // Refinement's own vertices: numbered at the end of their run, unnumbered
  // while it lasts.
  m.init([&mesh](Vertex_handle v) {
    const std::int32_t id = v->info().id;
    return id == 0 || mesh.origin_by_id[id - 1] == ORIGIN_STEINER;
  });
}
