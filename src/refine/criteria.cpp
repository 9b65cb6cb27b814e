// Face and edge tests of refinement, and the storing of the criteria.
#include "refine/criteria.h"

#include "refine/interrupt.h"
#include "refine/sizing.h"

#include <cmath>
#include <limits>

double published_min_edge_sq = 0.0;

namespace {

constexpr double PI = 3.141592653589793;

double sq_dist(const Point& a, const Point& b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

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
    for (int k = 0; k < 4; ++k)
      lo = std::nextafter(lo, std::numeric_limits<double>::infinity());
    if (lo < hi) return false;
  }
  return true;
}

bool acute_at(const Point& a, const Point& p, const Point& b) {
  return CGAL::angle(a, p, b) == CGAL::ACUTE;
}

}  // namespace

void store_criteria(Mesh& mesh, double min_angle, double max_area, double min_edge,
                    std::unique_ptr<SizeFunction> size_fn, std::vector<double> grid_x,
                    std::vector<double> grid_y, std::vector<double> grid_z,
                    std::int32_t domain_mode, const double* seed_x, const double* seed_y,
                    std::size_t n_seeds) {
  mesh.criteria_set = true;
  mesh.domain_mode = domain_mode;
  mesh.min_edge_length = min_edge;
  mesh.seeds.clear();
  for (std::size_t i = 0; i < n_seeds; ++i) mesh.seeds.emplace_back(seed_x[i], seed_y[i]);
  if (min_angle > 0) {
    const double s = std::sin((min_angle * PI) / 180);
    mesh.criteria.aspect_bound = s * s;
  } else {
    mesh.criteria.aspect_bound = 0;
  }
  mesh.criteria.min_edge_sq = min_edge > 0 ? min_edge * min_edge : 0;
  auto sizing = std::make_shared<Sizing>();
  sizing->max_area = max_area;
  if (!grid_z.empty()) {
    sizing->grid_x = std::move(grid_x);
    sizing->grid_y = std::move(grid_y);
    sizing->grid_z = std::move(grid_z);
  }
  sizing->set_function(std::move(size_fn));
  mesh.criteria.sizing = std::move(sizing);
}

FaceMeasure measure_face(Face_handle f, const Sizing& sizing) {
  poll_interrupt();
  const Point& p0 = f->vertex(0)->point();
  const Point& p1 = f->vertex(1)->point();
  const Point& p2 = f->vertex(2)->point();
  const double a = sq_dist(p1, p2), b = sq_dist(p2, p0), c = sq_dist(p0, p1);
  const double area2 =
      ((p1.x() - p0.x()) * (p2.y() - p0.y()) - (p1.y() - p0.y()) * (p2.x() - p0.x())) *
      0.5;
  double l1l2;
  if (b > a) {
    l1l2 = c > a ? b * c : a * b;
  } else {
    l1l2 = c > b ? a * c : a * b;
  }
  FaceMeasure m;
  m.area = std::fabs(area2);
  m.sine_sq = 4 * area2 * area2 / l1l2;
  m.shortest_sq = std::min(a, std::min(b, c));
  if (has_size_bound(sizing)) {
    const double cx = (p1.x() + p0.x() + p2.x()) / 3;
    const double cy = (p1.y() + p0.y() + p2.y()) / 3;
    m.area_bound = area_bound_at(sizing, cx, cy);
  } else {
    m.area_bound = std::numeric_limits<double>::infinity();
  }
  return m;
}

std::pair<Badness, Quality> is_bad(const Criteria& criteria, Face_handle f,
                                   bool initial_scan) {
  const FaceMeasure m = measure_face(f, *criteria.sizing);
  if (criteria.min_edge_sq > m.shortest_sq) return {CGAL::Mesh_2::NOT_BAD, Quality(1, 0)};
  const double r = std::isfinite(m.area_bound) ? m.area / m.area_bound : 0;
  const Quality q(m.sine_sq, r);
  Badness level;
  if (r > 1) {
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
  // queued: their circumcenters round onto their own vertices.
  if (!initial_scan && is_tiny(f)) return {CGAL::Mesh_2::NOT_BAD, q};
  return {level, q};
}

Badness badness_of(const Criteria& criteria, const Quality& q) {
  if (q.size() > 1) return CGAL::Mesh_2::IMPERATIVELY_BAD;
  if (criteria.aspect_bound > q.sine()) return CGAL::Mesh_2::BAD;
  return CGAL::Mesh_2::NOT_BAD;
}

bool usable_circumcenter(Face_handle f, Point& c) {
  const Point& p = f->vertex(0)->point();
  const Point& q = f->vertex(1)->point();
  const Point& r = f->vertex(2)->point();
  const double dqx = q.x() - p.x(), dqy = q.y() - p.y();
  const double drx = r.x() - p.x(), dry = r.y() - p.y();
  if (2 * (dqx * dry - dqy * drx) == 0) return false;
  c = CGAL::circumcenter(p, q, r);
  return std::isfinite(c.x()) && std::isfinite(c.y());
}

bool crosses_short_constraint(const CDT& cdt, Face_handle f, double min_edge_sq) {
  if (min_edge_sq <= 0 || cdt.dimension() < 2) return false;
  const Point& p0 = f->vertex(0)->point();
  const Point& p1 = f->vertex(1)->point();
  const Point& p2 = f->vertex(2)->point();
  // A face without a usable circumcenter stays bad: there is nothing to walk to.
  Point c;
  if (!usable_circumcenter(f, c)) return false;
  if (CGAL::orientation(p0, p1, c) == CGAL::LEFT_TURN &&
      CGAL::orientation(p1, p2, c) == CGAL::LEFT_TURN &&
      CGAL::orientation(p2, p0, c) == CGAL::LEFT_TURN) {
    return false;
  }
  const Point g((p1.x() + p0.x() + p2.x()) / 3, (p1.y() + p0.y() + p2.y()) / 3);
  if (g == c) return false;
  // The rounded centroid of a sliver can fall just outside it; the walk then
  // starts in the face that holds the centroid.
  const bool holds_g = CGAL::orientation(p0, p1, g) != CGAL::RIGHT_TURN &&
                       CGAL::orientation(p1, p2, g) != CGAL::RIGHT_TURN &&
                       CGAL::orientation(p2, p0, g) != CGAL::RIGHT_TURN;
  auto walk = holds_g ? cdt.line_walk(g, c, f) : cdt.line_walk(g, c), start = walk;
  if (walk == nullptr) return false;
  Face_handle cur = walk;
  if (cdt.is_infinite(cur)) return false;
  for (int entered = 0; entered < 100000; ++entered) {
    ++walk;
    if (walk == nullptr || walk == start) return false;
    Face_handle next = walk;
    int i;
    if (cur->has_neighbor(next, i) && cur->is_constrained(i) &&
        sq_dist(cur->vertex(CDT::ccw(i))->point(), cur->vertex(CDT::cw(i))->point()) <
            min_edge_sq) {
      return true;
    }
    if (cdt.is_infinite(next)) return false;
    const Point& q0 = next->vertex(0)->point();
    const Point& q1 = next->vertex(1)->point();
    const Point& q2 = next->vertex(2)->point();
    if (CGAL::orientation(q0, q1, c) != CGAL::RIGHT_TURN &&
        CGAL::orientation(q1, q2, c) != CGAL::RIGHT_TURN &&
        CGAL::orientation(q2, q0, c) != CGAL::RIGHT_TURN) {
      return false;
    }
    cur = next;
  }
  return false;
}

bool EdgeConforming::operator()(const CDT& tr, const Face_handle& fh, int i) const {
  const Vertex_handle va = fh->vertex(CDT::cw(i)), vb = fh->vertex(CDT::ccw(i));
  if (published_min_edge_sq > 0 &&
      sq_dist(va->point(), vb->point()) < published_min_edge_sq) {
    return true;
  }
  const Vertex_handle vi = fh->vertex(i);
  const Vertex_handle mvi = tr.tds().mirror_vertex(fh, i);
  return (tr.is_infinite(vi) || acute_at(va->point(), vi->point(), vb->point())) &&
         (tr.is_infinite(mvi) || acute_at(va->point(), mvi->point(), vb->point()));
}

bool EdgeConforming::operator()(const CDT& tr, const Vertex_handle& va,
                                const Vertex_handle& vb) const {
  Face_handle fh;
  int i = 0;
  tr.is_edge(va, vb, fh, i);
  return (*this)(tr, fh, i);
}

bool EdgeConforming::operator()(const CDT& tr, const Face_handle& fh, int i,
                                const Point& p) const {
  return (*this)(tr, fh->vertex(CDT::cw(i)), fh->vertex(CDT::ccw(i)), p);
}

bool EdgeConforming::operator()(const CDT&, const Vertex_handle& va,
                                const Vertex_handle& vb, const Point& p) const {
  if (published_min_edge_sq > 0 &&
      sq_dist(va->point(), vb->point()) < published_min_edge_sq) {
    return true;
  }
  return acute_at(va->point(), p, vb->point());
}
