// Shortest-path depths over the faces, from the unbounded outside inwards, and
// the fills that mark regions of faces.
#include "mesh/domain.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int UNREACHED = 2147483647;
constexpr std::size_t BATCH = 64;  // faces whose neighbours are fetched together

int crossing_cost(const Mesh& mesh, Face_handle f, int i, DepthMode mode) {
  if (!f->is_constrained(i)) return 0;
  Vertex_handle a = f->vertex(Triangulation::ccw(i)), b = f->vertex(Triangulation::cw(i));
  const int k = static_cast<int>(mesh.cdt.number_of_enclosing_constraints(a, b)) -
                count_hull_constraints(mesh, a, b);
  if (mode == DEPTH_DISTINCT) return k > 0 ? 1 : 0;
  return k > 0 ? k : 0;
}

// Grows a region of faces from the faces on `front`, which belong to it: the
// neighbour across edge i of a member f is offered to `join` when
// `crosses(f, i)` allows, and `join` makes it a member, returning false when
// it was one already. Which faces end in the region does not depend on the
// order in which they are reached.
template <class Crosses, class Join>
void flood_faces(std::vector<Face_handle>& front, Crosses crosses, Join join) {
  while (!front.empty()) {
    Face_handle f = front.back();
    front.pop_back();
    for (int i = 0; i < 3; ++i) {
      Face_handle n = f->neighbor(i);
      if (crosses(f, i) && join(n)) front.push_back(n);
    }
  }
}

// Marks -1 on the finite faces reachable from the outside without crossing a
// hull constraint. Every label is at least 0 before, so -1 also says which
// finite faces the fill has reached; the infinite faces are where it starts.
void flood_outside(Mesh& mesh) {
  const Triangulation& cdt = mesh.cdt;
  std::vector<Face_handle> front;
  auto fc = cdt.incident_faces(cdt.infinite_vertex()), done = fc;
  do {
    front.push_back(fc);
  } while (++fc != done);
  flood_faces(
      front,
      [&mesh](Face_handle f, int i) {
        return !f->is_constrained(i) ||
               count_hull_constraints(mesh, f->vertex(Triangulation::ccw(i)),
                                      f->vertex(Triangulation::cw(i))) == 0;
      },
      [&cdt](Face_handle n) {
        if (cdt.is_infinite(n) || n->info() == -1) return false;
        n->info() = -1;
        return true;
      });
}

}  // namespace

int count_hull_constraints(const Mesh& mesh, Vertex_handle a, Vertex_handle b) {
  if (mesh.hull_constraints.empty()) return 0;
  if (!mesh.cdt.is_subconstraint(a, b)) return 0;
  int n = 0;
  for (auto ctx = mesh.cdt.contexts_begin(a, b); ctx != mesh.cdt.contexts_end(a, b);
       ++ctx) {
    if (mesh.hull_constraints.count(ctx->id())) ++n;
  }
  return n;
}

void compute_depths(Mesh& mesh, DepthMode mode) {
  Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() < 2) return;
  // Shortest paths with small integer costs, most of them 0: faces wait in a
  // bucket per tentative depth (the labels hold the running distances), and a
  // face reached at no extra cost joins the bucket being drained. An entry
  // whose face has since been reached more cheaply is stale and skipped.
  if (mesh.segment_of_constraint.empty()) {
    // No input constraint: every crossing is free and every face has depth 0.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = 0;
    if (!mesh.hull_constraints.empty()) flood_outside(mesh);
    return;
  }
  for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
    f->info() = UNREACHED;
  std::vector<std::vector<Face_handle>> buckets(1);
  auto fc = cdt.incident_faces(cdt.infinite_vertex()), done = fc;
  do {
    fc->info() = 0;
    buckets[0].push_back(fc);
  } while (++fc != done);
  // Faces leave their bucket in batches, and the labels of a whole batch's
  // neighbours are requested before any is read: the reads are cache misses,
  // and one at a time they would wait for each other. Within a bucket the
  // order of the faces does not change the depths.
  std::vector<Face_handle> batch;
  for (std::size_t d = 0; d < buckets.size(); ++d) {
    const int depth = static_cast<int>(d);
    while (!buckets[d].empty()) {
      const std::size_t k = std::min<std::size_t>(BATCH, buckets[d].size());
      batch.assign(buckets[d].end() - k, buckets[d].end());
      buckets[d].resize(buckets[d].size() - k);
      for (Face_handle f : batch) {
        for (int i = 0; i < 3; ++i) __builtin_prefetch(&f->neighbor(i)->info());
      }
      for (Face_handle f : batch) {
        if (f->info() != depth) continue;
        for (int i = 0; i < 3; ++i) {
          Face_handle n = f->neighbor(i);
          const int c = depth + crossing_cost(mesh, f, i, mode);
          if (c >= n->info()) continue;
          n->info() = c;
          if (static_cast<std::size_t>(c) >= buckets.size()) buckets.resize(c + 1);
          buckets[c].push_back(n);
        }
      }
    }
    std::vector<Face_handle>().swap(buckets[d]);
  }
  if (!mesh.hull_constraints.empty()) flood_outside(mesh);
}

void label_face_depths(Mesh& mesh) { compute_depths(mesh, DEPTH_COUNTED); }

bool face_selected(const Triangulation& cdt, Face_handle f, std::int32_t rule,
                   bool any_segment) {
  if (cdt.is_infinite(f)) return false;
  const int label = f->info();
  if (label < 0) return false;
  if (!any_segment || rule == 0) return true;
  if (rule == 1) return label != 0;
  return label % 2 == 1;
}

void propagate_mark(Face_handle f, bool mark) {
  f->set_in_domain(mark);
  std::vector<Face_handle> front{f};
  flood_faces(
      front, [](Face_handle g, int i) { return !g->is_constrained(i); },
      [mark](Face_handle n) {
        if (n->is_in_domain() == mark) return false;
        n->set_in_domain(mark);
        return true;
      });
}
