// The engine's test of a constrained edge, with the minimum edge it reads.
#include "refine/edge_test.h"

#include "refine/distance.h"
#include "refine/kept_edges.h"

// Zero turns the length check off. RunGuard in driver.cpp sets this for the length of a run and
// puts the outer run's value back at its end, also after an exception.
double published_min_edge_sq = 0.0;

namespace {

// A right angle is not acute, so a point on the diametral circle fails: with a = (0,0) and b =
// (2,0), p = (1,1) gives false and p = (1,2) gives true.
bool acute_at(const Point& a, const Point& p, const Point& b) {
  return CGAL::angle(a, p, b) == CGAL::ACUTE;
}

}  // namespace

bool EdgeConforming::operator()(const Triangulation& tr, const Face_handle& fh,
                                int i) const {
  const Vertex_handle va = fh->vertex(Triangulation::cw(i)),
                      vb = fh->vertex(Triangulation::ccw(i));
  if (is_kept(va, vb)) return true;
  if (published_min_edge_sq > 0 &&
      sq_dist(va->point(), vb->point()) < published_min_edge_sq) {
    return true;
  }
  const Vertex_handle vi = fh->vertex(i);
  const Vertex_handle mvi = tr.tds().mirror_vertex(fh, i);
  // The infinite vertex has no usable point, so a hull edge is judged by its finite side alone.
  return (tr.is_infinite(vi) || acute_at(va->point(), vi->point(), vb->point())) &&
         (tr.is_infinite(mvi) || acute_at(va->point(), mvi->point(), vb->point()));
}

bool EdgeConforming::operator()(const Triangulation& tr, const Vertex_handle& va,
                                const Vertex_handle& vb) const {
  Face_handle fh;
  int i = 0;
  // The two vertices must be joined by an edge: only then does is_edge set fh and i.
  tr.is_edge(va, vb, fh, i);
  return (*this)(tr, fh, i);
}

bool EdgeConforming::operator()(const Triangulation& tr, const Face_handle& fh, int i,
                                const Point& p) const {
  return (*this)(tr, fh->vertex(Triangulation::cw(i)), fh->vertex(Triangulation::ccw(i)),
                 p);
}

bool EdgeConforming::operator()(const Triangulation&, const Vertex_handle& va,
                                const Vertex_handle& vb, const Point& p) const {
  if (is_kept(va, vb)) return true;
  if (published_min_edge_sq > 0 &&
      sq_dist(va->point(), vb->point()) < published_min_edge_sq) {
    return true;
  }
  // Only p is tested here; the vertices now opposite the edge play no part.
  return acute_at(va->point(), p, vb->point());
}
