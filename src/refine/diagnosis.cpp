// Why faces stay bad: short edges, sharp corners between constraints, circumcenters
// outside.
#include "refine/diagnosis.h"

#include "refine/criteria.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Whether two constrained edges at v form an angle below 90 degrees whose
// squared sine is below the threshold.
bool has_sharp_corner(const CDT& cdt, Vertex_handle v, double threshold) {
  std::vector<Point> ends;
  auto ec = cdt.incident_edges(v), done = ec;
  do {
    Vertex_handle a = ec->first->vertex(CDT::ccw(ec->second));
    Vertex_handle b = ec->first->vertex(CDT::cw(ec->second));
    if (cdt.is_infinite(a) || cdt.is_infinite(b) || !cdt.is_constrained(*ec)) continue;
    ends.push_back(a == v ? b->point() : a->point());
  } while (++ec != done);
  const Point& p = v->point();
  for (std::size_t j = 0; j < ends.size(); ++j) {
    for (std::size_t k = j + 1; k < ends.size(); ++k) {
      const double ux = ends[j].x() - p.x(), uy = ends[j].y() - p.y();
      const double wx = ends[k].x() - p.x(), wy = ends[k].y() - p.y();
      if (ux * wx + uy * wy <= 0) continue;
      const double cross = ux * wy - uy * wx;
      if (cross * cross / ((wx * wx + wy * wy) * (ux * ux + uy * uy)) < threshold)
        return true;
    }
  }
  return false;
}

// The corner test of each vertex, worked out once per pass. Only vertices
// with two or more constrained edges can have a sharp corner; they are found
// from the constrained edges, and their answers are kept as they are asked for.
class CornerCache {
 public:
  CornerCache(const CDT& cdt, double threshold) : cdt_(cdt), threshold_(threshold) {
    std::unordered_map<const void*, int> edges_at;
    for (auto sc = cdt.subconstraints_begin(); sc != cdt.subconstraints_end(); ++sc) {
      for (Vertex_handle v : {sc->first.first, sc->first.second}) {
        if (++edges_at[&*v] == 2) sharp_.emplace(&*v, UNKNOWN);
      }
    }
  }
  bool sharp(Vertex_handle v) {
    auto it = sharp_.find(&*v);
    if (it == sharp_.end()) return false;
    if (it->second == UNKNOWN)
      it->second = has_sharp_corner(cdt_, v, threshold_) ? YES : NO;
    return it->second == YES;
  }

 private:
  enum State : char { UNKNOWN, YES, NO };
  const CDT& cdt_;
  double threshold_;
  std::unordered_map<const void*, State> sharp_;  // lookups only; order plays no part
};

}  // namespace

void diagnose_unrefined(Mesh& mesh) {
  CDT& cdt = mesh.cdt;
  const Criteria& criteria = mesh.criteria;
  CornerCache corners(cdt, std::max(0.25, criteria.aspect_bound));
  for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
    if (!f->is_in_domain()) continue;
    const FaceMeasure m = measure_face(f, *criteria.sizing);
    const bool too_big = std::isfinite(m.area_bound) && m.area > m.area_bound;
    if (!too_big && !(criteria.aspect_bound > m.sine_sq)) continue;
    ++mesh.n_bad;
    if (criteria.min_edge_sq > m.shortest_sq) ++mesh.n_short_edges;
    for (int i = 0; i < 3; ++i) {
      if (corners.sharp(f->vertex(i))) {
        ++mesh.n_sharp_corner;
        break;
      }
    }
    // A face too flat for a circumcenter is counted bad, but never located.
    Point c;
    if (!usable_circumcenter(f, c)) continue;
    Face_handle located = cdt.locate(c, f);
    if (cdt.is_infinite(located) || !located->is_in_domain())
      ++mesh.n_circumcenter_outside;
  }
}
