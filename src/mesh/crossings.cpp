// Constraint insertion that places crossing points where both segments run.
#include "mesh/delaunay_flips.h"
#include "mesh/mesh.h"  // for Triangulation, fail

#include <CGAL/Mpzf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Lattice steps searched around the best crossing estimate for a point inside
// the two faces beside the crossed edge.
constexpr int SEARCH_STEPS = 2;

// Whether p lies in the closed union of the two faces beside the edge (f, i),
// within the span of that edge where p is on its line.
bool beside_edge(const Triangulation& t, Face_handle f, int i, const Point& p) {
  const Point& pc = f->vertex(Triangulation::cw(i))->point();
  const Point& pd = f->vertex(Triangulation::ccw(i))->point();
  const CGAL::Orientation side = CGAL::orientation(pc, pd, p);
  if (side == CGAL::COLLINEAR) return CGAL::collinear_are_ordered_along_line(pc, p, pd);
  if (side == CGAL::RIGHT_TURN) {
    // f runs (p0, d, c) counterclockwise.
    if (t.is_infinite(f->vertex(i))) return false;
    const Point& p0 = f->vertex(i)->point();
    return CGAL::orientation(p0, pd, p) != CGAL::RIGHT_TURN &&
           CGAL::orientation(pc, p0, p) != CGAL::RIGHT_TURN;
  }
  // The neighbour runs (p1, c, d) counterclockwise.
  Face_handle g = f->neighbor(i);
  const int j = t.mirror_index(f, i);
  if (t.is_infinite(g->vertex(j))) return false;
  const Point& p1 = g->vertex(j)->point();
  return CGAL::orientation(p1, pc, p) != CGAL::RIGHT_TURN &&
         CGAL::orientation(pd, p1, p) != CGAL::RIGHT_TURN;
}

// x moved by k representable steps (towards +inf for k > 0).
double step(double x, int k) {
  const double dir = k > 0 ? std::numeric_limits<double>::infinity()
                           : -std::numeric_limits<double>::infinity();
  for (int n = 0; n < std::abs(k); ++n) x = std::nextafter(x, dir);
  return x;
}

using EK = K::Exact_kernel;
using EPoint = EK::Point_2;

EPoint exact_point(const Point& p) { return EPoint(p.x(), p.y()); }

bool even(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return (bits & 1) == 0;
}

// The double nearest to an exact value, ties to the even one. Said here
// rather than left to the exact number type, whose conversions differ
// (some truncate), so that crossings land where they do whatever type the
// kernel was built with.
double nearest(const EK::FT& v) {
  double best = CGAL::to_double(v);
  EK::FT gap = CGAL::abs(v - EK::FT(best));
  for (const double c : {step(best, -1), step(best, 1)}) {
    const EK::FT g = CGAL::abs(v - EK::FT(c));
    if (g < gap || (g == gap && even(c))) {
      best = c;
      gap = g;
    }
  }
  return best;
}

// The exact crossing of the lines through a-b and c-d, kept as the ring
// values x = (xn / d, yn / d), so that points can be ranked by their distance
// to it without rational arithmetic: the squared distance of q to x times
// d * d is a sum of squares of products of doubles, exact in Mpzf, and d * d
// is the same for every q.
class Crossing {
 public:
  Crossing(const Point& pa, const Point& pb, const Point& pc, const Point& pd) {
    const CGAL::Mpzf ax(pa.x()), ay(pa.y()), bx(pb.x()), by(pb.y()), cx(pc.x()),
        cy(pc.y()), dx(pd.x()), dy(pd.y());
    // x = b + (a - b) * t, with t = det(b - c, d - c) / det(a - b, c - d).
    d_ = (ax - bx) * (cy - dy) - (ay - by) * (cx - dx);
    const CGAL::Mpzf n = (bx - cx) * (dy - cy) - (by - cy) * (dx - cx);
    xn_ = bx * d_ + (ax - bx) * n;
    yn_ = by * d_ + (ay - by) * n;
  }

  // Whether the two lines cross at one point (they are not parallel).
  bool proper() const { return !d_.is_zero(); }

  // The crossing rounded to the nearest representable point; only for a
  // proper crossing.
  Point rounded() {
    const double x = nearest_quotient(xn_, axes_[0]);
    const double y = nearest_quotient(yn_, axes_[1]);
    return Point(x, y);
  }

  // Bounds on the squared distances of the candidate points, all within a few
  // steps of the rounded crossing, times the common factor, from
  // floating-point arithmetic. Only after rounded().
  template <std::size_t N>
  void bounds(const Point (&q)[N], double (&lo)[N], double (&hi)[N]) const;

  // The squared distance from q to the crossing, times a factor common to
  // every q: only for comparisons among points.
  CGAL::Mpzf scaled_gap(const Point& q) const {
    const CGAL::Mpzf ex = CGAL::Mpzf(q.x()) * d_ - xn_;
    const CGAL::Mpzf ey = CGAL::Mpzf(q.y()) * d_ - yn_;
    return ex * ex + ey * ey;
  }

 private:
  // A double g near one coordinate n / d_ of the crossing with the residue
  // g d_ - n, exact but rounded to a double.
  struct Axis {
    double g = 0, residue = 0;
  };

  // The double nearest to n / d_, ties to the even one; `axis` receives a
  // double near it with its residue. The quotient g of the rounded ring
  // values is within a few steps of n / d_, and its exact residue r = g d - n
  // gives the offset t = r / d = g - n / d in floating point to a relative
  // error below 5 eps (two conversions from Mpzf of at most 2 eps each and a
  // division). Where the steps around g are all one size u (g well inside its
  // binade, far from under- and overflow), n / d lies t / u steps from g and
  // rounds to the step nearest that, unless t / u is too close to a half step
  // to tell; otherwise the exact quotient is rounded.
  double nearest_quotient(const CGAL::Mpzf& n, Axis& axis) const {
    const double eps = std::numeric_limits<double>::epsilon();
    const double d = CGAL::to_double(d_);
    const double g = CGAL::to_double(n) / d;
    if (std::fabs(g) >= 0x1p-960 && std::fabs(g) <= 0x1p960 && std::fabs(d) >= 0x1p-960 &&
        std::fabs(d) <= 0x1p960) {
      int e;
      std::frexp(g, &e);  // |g| in [2^(e-1), 2^e)
      const double u = std::ldexp(1.0, e - std::numeric_limits<double>::digits);
      const double floor = std::ldexp(1.0, e - 1);
      axis.g = g;
      axis.residue = CGAL::to_double(CGAL::Mpzf(g) * d_ - n);
      const double s = axis.residue / d / u;
      const double k = std::round(s);
      if ((axis.residue == 0 || std::fabs(axis.residue) >= 0x1p-960) &&
          std::fabs(g) - 8 * u >= floor && std::fabs(g) + 8 * u < 2 * floor &&
          std::fabs(k) <= 4 &&
          std::fabs(s - k) < 0.5 - 8 * eps * std::fabs(s) - 0x1p-60) {
        return g - k * u;
      }
    }
    const double c = nearest(rational(n) / rational(d_));
    axis.g = c;
    axis.residue = CGAL::to_double(CGAL::Mpzf(c) * d_ - n);
    return c;
  }

  static EK::FT rational(const CGAL::Mpzf& v) {
    mpq_t q;
    mpq_init(q);
    v.export_to_mpq_t(q);
    EK::FT r(q);
    mpq_clear(q);
    return r;
  }
  CGAL::Mpzf d_, xn_, yn_;
  Axis axes_[2];
};

template <std::size_t N>
void Crossing::bounds(const Point (&q)[N], double (&lo)[N], double (&hi)[N]) const {
  // ex = q.x d - xn, as (q.x - g.x) d + (g.x d - xn) around the reference g
  // near the crossing, whose residues are exact but rounded; the differences
  // q - g are a few steps and exact, the rest rounded (a relative error of at
  // most 4 eps on each term, which the bounds take twice).
  const double eps = std::numeric_limits<double>::epsilon();
  const double d = CGAL::to_double(d_);
  const Axis &ax = axes_[0], &ay = axes_[1];
  for (std::size_t k = 0; k < N; ++k) {
    const double sx = (q[k].x() - ax.g) * d, sy = (q[k].y() - ay.g) * d;
    const double ex = std::fabs(sx + ax.residue), ey = std::fabs(sy + ay.residue);
    const double bx = 8 * eps * (std::fabs(sx) + std::fabs(ax.residue));
    const double by = 8 * eps * (std::fabs(sy) + std::fabs(ay.residue));
    const double lx = std::max(0.0, ex - bx), ly = std::max(0.0, ey - by);
    lo[k] = (lx * lx + ly * ly) * (1 - 4 * eps);
    hi[k] = ((ex + bx) * (ex + bx) + (ey + by) * (ey + by)) * (1 + 4 * eps);
  }
}

// Whether the bounds of the candidates, with `none` for those to skip, leave
// no doubt which lies nearest: the one of least upper bound, when that is
// below every other one's lower bound. Its index goes to `best`. Exact ranking
// is needed only when this says no.
template <std::size_t N>
bool separated_nearest(const double (&lo)[N], const double (&hi)[N],
                       const bool (&none)[N], std::size_t& best) {
  best = N;
  for (std::size_t k = 0; k < N; ++k)
    if (!none[k] && (best == N || hi[k] < hi[best])) best = k;
  // Far from underflow and overflow, where the relative bounds hold.
  if (best == N || !(hi[best] == 0 || (hi[best] > 1e-280 && hi[best] < 1e280)))
    return false;
  for (std::size_t k = 0; k < N; ++k)
    if (!none[k] && k != best && !(hi[best] < lo[k])) return false;
  return true;
}

// The representable point nearest to the crossing, rounded to `start`, that
// lies beside the edge (f, i), searched within SEARCH_STEPS lattice steps, or
// false.
bool place_beside(const Triangulation& t, Face_handle f, int i, const Crossing& crossing,
                  const Point& start, Point& best) {
  constexpr int SIDE = 2 * SEARCH_STEPS + 1;
  constexpr std::size_t N = SIDE * SIDE;
  Point q[N];
  double xs[SIDE], ys[SIDE];
  for (int k = 0; k < SIDE; ++k) {
    xs[k] = step(start.x(), k - SEARCH_STEPS);
    ys[k] = step(start.y(), k - SEARCH_STEPS);
  }
  for (int dx = 0; dx < SIDE; ++dx)
    for (int dy = 0; dy < SIDE; ++dy) q[dx * SIDE + dy] = Point(xs[dx], ys[dy]);
  double lo[N], hi[N];
  crossing.bounds(q, lo, hi);
  // Commonly one candidate is clearly nearest of all and lies beside the
  // edge: it is then the nearest of those beside it, whatever the others.
  const bool all[N] = {};
  std::size_t k;
  if (separated_nearest(lo, hi, all, k) && beside_edge(t, f, i, q[k])) {
    best = q[k];
    return true;
  }
  bool off[N];
  bool any = false;
  for (k = 0; k < N; ++k) {
    off[k] = !beside_edge(t, f, i, q[k]);
    any = any || !off[k];
  }
  if (!any) return false;
  if (separated_nearest(lo, hi, off, k)) {
    best = q[k];
    return true;
  }
  // The first candidate of least distance, by exact ranking.
  bool found = false;
  CGAL::Mpzf best_gap = 0;
  for (k = 0; k < N; ++k) {
    if (off[k]) continue;
    const CGAL::Mpzf gap = crossing.scaled_gap(q[k]);
    if (!found || gap < best_gap) {
      found = true;
      best_gap = gap;
      best = q[k];
    }
  }
  return found;
}

// The representable point nearest to the crossing, rounded to `start`: the
// first of least distance, `start` before the others.
Point nearest_point(const Crossing& crossing, const Point& start) {
  Point q[9];
  const bool off[9] = {};
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      q[(dx + 1) * 3 + (dy + 1)] = Point(step(start.x(), dx), step(start.y(), dy));
  double lo[9], hi[9];
  crossing.bounds(q, lo, hi);
  std::size_t k;
  if (separated_nearest(lo, hi, off, k)) return q[k];
  Point best = start;
  CGAL::Mpzf best_gap = crossing.scaled_gap(start);
  for (const Point& p : q) {
    const CGAL::Mpzf gap = crossing.scaled_gap(p);
    if (gap < best_gap) {
      best_gap = gap;
      best = p;
    }
  }
  return best;
}

// The squared lattice step at x, the larger of its two coordinates' steps.
EK::FT squared_step(const EPoint& x) {
  double s = 0;
  for (const double c : {nearest(x.x()), nearest(x.y())}) {
    s = std::max(s, std::nextafter(std::abs(c), std::numeric_limits<double>::infinity()) -
                        std::abs(c));
  }
  return EK::FT(s) * EK::FT(s);
}

// The squared distance from p to the segment a-b, exactly. Not to its line:
// nearly parallel lines stay close far beyond the segments.
EK::FT segment_gap(const Point& a, const Point& b, const Point& p) {
  return CGAL::squared_distance(EK::Segment_2(exact_point(a), exact_point(b)),
                                exact_point(p));
}

}  // namespace

bool Triangulation::on_constraints_through(Vertex_handle a, Vertex_handle b,
                                           Vertex_handle v) const {
  for (auto ctx = hierarchy.contexts_begin(a, b); ctx != hierarchy.contexts_end(a, b);
       ++ctx) {
    for (auto it = ctx->vertices_begin(); it != ctx->vertices_end(); ++it) {
      if (*it == v) return true;
    }
  }
  return false;
}

Vertex_handle Triangulation::shared_crossing(Face_handle f, int i, Vertex_handle vaa,
                                             Vertex_handle vbb, const EPoint& x) const {
  Vertex_handle vcc = f->vertex(cw(i)), vdd = f->vertex(ccw(i));
  const Point &pa = vaa->point(), &pb = vbb->point();
  const Point &pc = vcc->point(), &pd = vdd->point();
  const EK::FT bound = EK::FT(SEARCH_STEPS * SEARCH_STEPS) * squared_step(x);
  Vertex_handle best;
  EK::FT best_gap = bound;
  const Vertex_handle apexes[] = {f->vertex(i),
                                  f->neighbor(i)->vertex(mirror_index(f, i))};
  for (Vertex_handle v : {apexes[0], apexes[1], vcc, vdd}) {
    if (is_infinite(v)) continue;
    const bool apex = v != vcc && v != vdd;
    const EK::FT gap =
        std::max(segment_gap(pa, pb, v->point()), segment_gap(pc, pd, v->point()));
    if (gap > best_gap || (best != Vertex_handle() && gap == best_gap)) continue;
    // A constraint passes each vertex once.
    if (v != vaa && v != vbb && on_constraints_through(vaa, vbb, v)) continue;
    if (apex && on_constraints_through(vcc, vdd, v)) continue;
    best = v;
    best_gap = gap;
  }
  return best;
}

Triangulation::Triangulation() = default;
Triangulation::~Triangulation() = default;

Vertex_handle Triangulation::intersect(Face_handle f, int i, Vertex_handle vaa,
                                       Vertex_handle vbb) {
  if (crossings_left_ == 0) {
    fail(
        "inserting a segment made more crossings than the mesh has edges; the "
        "insertion was stopped");
  }
  --crossings_left_;
  Vertex_handle vcc = f->vertex(cw(i)), vdd = f->vertex(ccw(i));
  const Point &pa = vaa->point(), &pb = vbb->point();
  const Point &pc = vcc->point(), &pd = vdd->point();
  // The representable point nearest to the exact crossing beside the crossed
  // edge: the crossed constraint then runs along edges of the two faces
  // beside it and needs no walk. The rounded floating-point crossing is not
  // used: its error scales with the longer of the two segments, so a short
  // segment crossing a vast edge would be bent far off its own line even
  // though the point lies beside the crossed edge.
  Crossing crossing(pa, pb, pc, pd);
  // The walk reaches the crossed edge with its ends strictly on either side
  // of the piece's line, and neither end of the piece lies on the edge, so
  // the two cross at one point inside both: CGAL's segment intersection, whose
  // constructed point would not be used, need not be asked. Should the lines
  // be parallel all the same, the plus triangulation decides, as for an
  // overlap.
  if (!crossing.proper()) return CDT_plus::intersect(f, i, vaa, vbb);
  const Point start = crossing.rounded();
  Point pi;
  const bool beside = place_beside(*this, f, i, crossing, start, pi);
  if (!beside) {
    // Faces thinner than the lattice step, as between nearly collinear
    // constraints: a vertex of those faces within a few steps of both segments
    // is the crossing. A new vertex off both faces would bend the crossed
    // constraint across its neighbours, whose crossings would bend them in
    // turn, without end.
    Vertex_handle v = shared_crossing(f, i, vaa, vbb, exact_point(start));
    if (v == vcc || v == vdd) return v;
    if (v != Vertex_handle()) {
      // Constrain the two sides through v first, so the flips that restore
      // the Delaunay property after the crossed edge is unmarked keep them.
      hierarchy.split_constraint(vcc, vdd, v);
      insert_subconstraint(vcc, v);
      insert_subconstraint(v, vdd);
      CDT::remove_constrained_edge(f, i);
      return v;
    }
    // No such vertex: the representable point nearest to the crossing,
    // never an end of the crossed edge that merely happens to be nearer.
    pi = nearest_point(crossing, start);
  }
  // Unmark the crossed edge, then insert through the plus triangulation so a
  // point that lands on a third constrained edge splits that constraint too.
  CGAL::Constrained_triangulation_2<
      K, TDS, CGAL::Exact_predicates_tag>::remove_constrained_edge(f, i);
  const size_type vertices_before = number_of_vertices();
  Vertex_handle vi = CDT_plus::insert(pi, f);
  if (vi != vcc && vi != vdd) {
    hierarchy.split_constraint(vcc, vdd, vi);
    insert_subconstraint(vcc, vi);
    insert_subconstraint(vi, vdd);
    // A new vertex in the closed union of the two faces has the crossed edge
    // on its star's boundary or splits it, so the insertion's own flips test
    // that edge, the only one that may not have been Delaunay, and every edge
    // they make: nothing is left to flip. A vertex that was there already
    // leaves the crossed edge untested, and a point off both faces leaves it
    // as it was; Lawson's flips around the three restore the property then.
    if (!beside || number_of_vertices() == vertices_before) {
      for (Vertex_handle v : {vi, vcc, vdd})
        flip_to_delaunay(*this, v, [](Face_handle, Face_handle) {});
    }
  } else {
    insert_subconstraint(vcc, vdd);
  }
  return vi;
}

bool Triangulation::take_out(Vertex_handle w, Vertex_handle& u, Vertex_handle& x) {
  // One constrained edge at w gives w's place in one of its constraints.
  auto ec = incident_edges(w), done = ec;
  while (!is_constrained(*ec)) {
    if (++ec == done) return false;
  }
  Vertex_handle y = ec->first->vertex(cw(ec->second));
  if (y == w) y = ec->first->vertex(ccw(ec->second));
  auto ctx = hierarchy.contexts_begin(w, y);
  Vertices_in_constraint_iterator at = ctx->current();
  if (*at != w) ++at;
  Vertices_in_constraint_iterator before = at, after = at;
  --before;
  ++after;
  u = *before;
  x = *after;
  if (is_subconstraint(u, x)) return false;
  // The nodes of w, one per constraint, to drop once the hierarchy skips them.
  std::vector<std::pair<Constraint_id, decltype(ctx->id().vl_ptr()->all_begin())>> nodes;
  for (auto it = hierarchy.contexts_begin(u, w); it != hierarchy.contexts_end(u, w);
       ++it) {
    auto pos = it->current();
    if (*pos != w) ++pos;
    nodes.emplace_back(it->id(), pos.base());
  }
  hierarchy.simplify(before, at, after);
  for (auto& node : nodes) node.first.vl_ptr()->erase(node.second);
  // Unmarking restores the constrained Delaunay property by flips, which the
  // removal of w relies on.
  CDT::remove_incident_constraints(w);
  return true;
}

void Triangulation::join(Vertex_handle u, Vertex_handle x) {
  crossings_left_ = 8 * number_of_vertices() + 1024;
  try {
    insert_subconstraint(u, x);
  } catch (...) {
    crossings_left_ = SIZE_MAX;
    std::vector<Constraint_id> along;
    for (auto it = hierarchy.contexts_begin(u, x); it != hierarchy.contexts_end(u, x);
         ++it)
      along.push_back(it->id());
    for (const Constraint_id& c : along) abandon(c);
    throw;
  }
  crossings_left_ = SIZE_MAX;
}

Constraint_id Triangulation::insert_segment(Vertex_handle a, Vertex_handle b) {
  return insert_along({a, b});
}

Constraint_id Triangulation::insert_along(const std::vector<Vertex_handle>& vertices) {
  Constraint_id c = hierarchy.insert_constraint(vertices[0], vertices[1]);
  insert_pieces(c, vertices);
  return c;
}

void Triangulation::insert_pieces(Constraint_id c,
                                  const std::vector<Vertex_handle>& vertices) {
  // Each crossing splits an edge of the triangulation, so a sound insertion
  // makes fewer crossings than the triangulation has edges, about 3n.
  crossings_left_ = 8 * number_of_vertices() + 1024;
  try {
    insert_subconstraint(vertices[0], vertices[1]);
    for (std::size_t j = 1; j + 1 < vertices.size(); ++j) {
      hierarchy.append_constraint(c, vertices[j], vertices[j + 1]);
      insert_subconstraint(vertices[j], vertices[j + 1]);
    }
  } catch (...) {
    crossings_left_ = SIZE_MAX;
    abandon(c);
    throw;
  }
  crossings_left_ = SIZE_MAX;
}

void Triangulation::abandon(Constraint_id c) {
  try {
    std::vector<Vertex_handle> vs(hierarchy.vertices_in_constraint_begin(c),
                                  hierarchy.vertices_in_constraint_end(c));
    hierarchy.remove_constraint(c);
    for (std::size_t j = 0; j + 1 < vs.size(); ++j) {
      if (vs[j] == vs[j + 1] || is_subconstraint(vs[j], vs[j + 1])) continue;
      Face_handle fh;
      int k;
      if (is_edge(vs[j], vs[j + 1], fh, k) && fh->is_constrained(k)) {
        CDT::remove_constrained_edge(fh, k);
      }
    }
  } catch (...) {
    // The original failure is the one to report.
  }
}
