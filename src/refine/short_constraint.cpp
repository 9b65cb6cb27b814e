// The circumcenter of a face and the walk towards it across constrained edges.
#include "refine/short_constraint.h"

#include "refine/distance.h"

#include <cmath>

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

bool crosses_short_constraint(const Triangulation& cdt, Face_handle f,
                              double min_edge_sq) {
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
        sq_dist(cur->vertex(Triangulation::ccw(i))->point(),
                cur->vertex(Triangulation::cw(i))->point()) < min_edge_sq) {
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
