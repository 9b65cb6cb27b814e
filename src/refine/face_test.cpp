// Face measures and the engine's test of a face.
#include "refine/face_test.h"

#include "refine/distance.h"
#include "refine/face_bounds.h"
#include "refine/interrupt.h"
#include "refine/short_constraint.h"
#include "refine/sizing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whether the face's bounding box is at most 4 units in the last place wide
// in both directions: too small to split meaningfully.
bool is_tiny(Face_handle f) {
  for (int axis = 0; axis < 2; ++axis) {
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (int i = 0; i < 3; ++i) {
      const double v = f->vertex(i)->point()[axis];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    // Four steps up from lo cover at most 4 (eps |x| + denorm_min) for the
    // largest |x| between lo and hi; a box twice as wide is not tiny, and most
    // faces are decided here without stepping.
    const double m = std::max(std::fabs(lo), std::fabs(hi));
    if (hi - lo > 8 * (std::numeric_limits<double>::epsilon() * m +
                       std::numeric_limits<double>::denorm_min()))
      return false;
    for (int k = 0; k < 4; ++k)
      lo = std::nextafter(lo, std::numeric_limits<double>::infinity());
    if (lo < hi) return false;
  }
  return true;
}

// measure_face without the local bound, which is left NaN.
FaceMeasure measure_shape(Face_handle f) {
  poll_interrupt();
  const Point& p0 = f->vertex(0)->point();
  const Point& p1 = f->vertex(1)->point();
  const Point& p2 = f->vertex(2)->point();
  const double a = sq_dist(p1, p2), b = sq_dist(p2, p0), c = sq_dist(p0, p1);
  const double signed_area =
      ((p1.x() - p0.x()) * (p2.y() - p0.y()) - (p1.y() - p0.y()) * (p2.x() - p0.x())) *
      0.5;
  double l1l2;
  if (b > a) {
    l1l2 = c > a ? b * c : a * b;
  } else {
    l1l2 = c > b ? a * c : a * b;
  }
  FaceMeasure m;
  m.area = std::fabs(signed_area);
  m.sine_sq = 4 * signed_area * signed_area / l1l2;
  m.shortest_sq = std::min(a, std::min(b, c));
  m.area_bound = std::numeric_limits<double>::quiet_NaN();
  return m;
}

// The local area bound at the face's centroid: a kept one when `reuse`.
double face_area_bound(Face_handle f, const Sizing& sizing, FaceBounds* bounds,
                       bool reuse) {
  // Only a global area bound, the common case: the same value without the
  // centroid or the look-ups.
  if (bounds == nullptr && sizing.grid_z.empty() && !sizing.has_fn &&
      sizing.region_map == nullptr && !(sizing.max_edge_sq > 0))
    return sizing.max_area > 0 ? sizing.max_area
                               : std::numeric_limits<double>::infinity();
  if (!has_size_bound(sizing)) return std::numeric_limits<double>::infinity();
  const Point& p0 = f->vertex(0)->point();
  const Point& p1 = f->vertex(1)->point();
  const Point& p2 = f->vertex(2)->point();
  const double cx = (p1.x() + p0.x() + p2.x()) / 3;
  const double cy = (p1.y() + p0.y() + p2.y()) / 3;
  double bound = bounds == nullptr ? area_bound_at(sizing, cx, cy)
                 : reuse           ? bounds->lookup(f, sizing, cx, cy)
                                   : bounds->compute(f, sizing, cx, cy);
  // A bound on the longest edge enters as the area bound that gives the face
  // the size ratio (longest / bound)^2: above 1 exactly when an edge is too long.
  const double edge_sq = edge_bound_sq_at(sizing, cx, cy);
  if (edge_sq < std::numeric_limits<double>::infinity()) {
    const double longest_sq =
        std::max({sq_dist(p1, p2), sq_dist(p2, p0), sq_dist(p0, p1)});
    if (longest_sq > edge_sq) {
      const double area = std::fabs(((p1.x() - p0.x()) * (p2.y() - p0.y()) -
                                     (p1.y() - p0.y()) * (p2.x() - p0.x())) *
                                    0.5);
      bound = std::min(bound, area * (edge_sq / longest_sq));
    }
  }
  return bound;
}

}  // namespace

FaceMeasure measure_face(Face_handle f, const Sizing& sizing, FaceBounds* bounds) {
  FaceMeasure m = measure_shape(f);
  m.area_bound = face_area_bound(f, sizing, bounds, true);
  return m;
}

namespace {

// Whether a vertex of f was placed by refinement: numbered as a Steiner
// vertex, or not numbered yet (its run is still going).
bool made_by_refinement(const Mesh& mesh, Face_handle f) {
  for (int i = 0; i < 3; ++i) {
    const std::int32_t id = f->vertex(i)->info().id;
    if (id == 0 || mesh.origin_by_id[id - 1] == ORIGIN_STEINER) return true;
  }
  return false;
}

}  // namespace

std::pair<Badness, Quality> is_bad(const Criteria& criteria, Face_handle f,
                                   bool initial_scan, FaceBounds* bounds) {
  FaceMeasure m = measure_shape(f);
  // A face with a short edge is never bad, whatever its bound.
  if (criteria.min_edge_sq > m.shortest_sq) return {CGAL::Mesh_2::NOT_BAD, Quality(1, 0)};
  m.area_bound = face_area_bound(f, *criteria.sizing, bounds, false);
  const double size_ratio = std::isfinite(m.area_bound) ? m.area / m.area_bound : 0;
  const Quality q(m.sine_sq, size_ratio);
  Badness level;
  if (size_ratio > 1) {
    level = CGAL::Mesh_2::IMPERATIVELY_BAD;
  } else if (criteria.aspect_bound > m.sine_sq) {
    level = CGAL::Mesh_2::BAD;
  } else {
    return {CGAL::Mesh_2::NOT_BAD, q};
  }
  const Mesh& owner = *criteria.owner;
  if (crosses_short_constraint(owner.cdt, f, criteria.min_edge_sq)) {
    return {CGAL::Mesh_2::NOT_BAD, Quality(1, 0)};
  }
  // Faces met again after an insertion that are only a few ulps wide are not
  // queued: their circumcenters round onto their own vertices. The scan of a
  // new engine leaves out those an earlier engine's insertions made, as that
  // engine did.
  if (is_tiny(f) && (!initial_scan || made_by_refinement(owner, f)))
    return {CGAL::Mesh_2::NOT_BAD, q};
  return {level, q};
}

Badness badness_of(const Criteria& criteria, const Quality& q) {
  if (q.size() > 1) return CGAL::Mesh_2::IMPERATIVELY_BAD;
  if (criteria.aspect_bound > q.sine()) return CGAL::Mesh_2::BAD;
  return CGAL::Mesh_2::NOT_BAD;
}
