// Linear interpolation of attributes over the triangulation before a change.
#include "mesh/interpolate.h"

#include "mesh/nearest.h"

#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/hilbert_sort.h>
#include <CGAL/property_map.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using SVertex = CDT::Vertex_handle;

// A weighted sum of attribute rows: sum of weight * value over the sources.
// A source of weight 0 is left out, so that its missing value reaches no
// point it does not weigh.
struct Blend {
  SVertex v[3];
  double w[3];
  int n = 0;
  void add(SVertex s, double weight) {
    if (weight == 0.0) return;
    v[n] = s;
    w[n] = weight;
    ++n;
  }
};

bool has_id(const SVertex& v) { return v->info().id > 0; }

// The blend's value in one attribute column.
double blend_value(const Blend& b, const std::vector<double>& column) {
  if (b.n == 1) return column[b.v[0]->info().id - 1];
  double value = column[b.v[0]->info().id - 1] * b.w[0];
  for (int j = 1; j < b.n; ++j) value += column[b.v[j]->info().id - 1] * b.w[j];
  return value;
}

bool triangle_rule(CDT::Face_handle f, const Point& p, Blend& out, bool& degenerate) {
  degenerate = false;
  const Point& p0 = f->vertex(0)->point();
  const Point& p1 = f->vertex(1)->point();
  const Point& p2 = f->vertex(2)->point();
  const double x0 = p0.x(), y0 = p0.y(), x1 = p1.x(), y1 = p1.y(), x2 = p2.x(),
               y2 = p2.y(), px = p.x(), py = p.y();
  const double a = ((x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)) * 0.5;
  if (a == 0.0) {
    degenerate = true;
    return false;
  }
  // A point exactly on an edge (the exact orientation test) is a mix of that
  // edge's two ends only: the opposite corner has no say, even by rounding.
  for (int i = 0; i < 3; ++i) {
    SVertex s = f->vertex(CDT::ccw(i)), e = f->vertex(CDT::cw(i));
    if (CGAL::orientation(s->point(), e->point(), p) != CGAL::COLLINEAR) continue;
    if (!has_id(s) || !has_id(e)) return false;
    const double dx = e->point().x() - s->point().x(),
                 dy = e->point().y() - s->point().y();
    const double t = std::fabs(dx) >= std::fabs(dy) ? (px - s->point().x()) / dx
                                                    : (py - s->point().y()) / dy;
    out.n = 0;
    out.add(s, 1 - t);
    out.add(e, t);
    return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (!has_id(f->vertex(i))) return false;
  }
  const double l0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) * 0.5 / a;
  const double l1 = ((px - x0) * (y2 - y0) - (py - y0) * (x2 - x0)) * 0.5 / a;
  const double l2 = (1 - l0) - l1;
  out.n = 0;
  out.add(f->vertex(0), l0);
  out.add(f->vertex(1), l1);
  out.add(f->vertex(2), l2);
  return true;
}

bool hull_edge_rule(const CDT& snap, const Point& p, Blend& out) {
  std::vector<SVertex> hull;
  SVertex inf = snap.infinite_vertex();
  CDT::Vertex_circulator vc = snap.incident_vertices(inf, inf->face()), done(vc);
  if (vc != nullptr) {
    do {
      if (!snap.is_infinite(vc)) hull.push_back(vc);
    } while (++vc != done);
  }
  const std::size_t m = hull.size();
  if (m < 2) return false;
  double best = std::numeric_limits<double>::infinity();
  std::size_t best_i = 0;
  double best_t = 0;
  bool found = false;
  for (std::size_t i = 0; i < m; ++i) {
    const Point& h = hull[i]->point();
    const Point& g = hull[(i + 1) % m]->point();
    const double dx = g.x() - h.x(), dy = g.y() - h.y();
    const double len = dx * dx + dy * dy;
    double t = 0;
    if (len > 0) {
      t = ((p.x() - h.x()) * dx + (p.y() - h.y()) * dy) / len;
      if (t < 0) t = 0;
      if (t > 1) t = 1;
    }
    const double qx = h.x() + t * dx - p.x(), qy = h.y() + t * dy - p.y();
    const double d2 = qx * qx + qy * qy;
    if (!found || d2 < best) {
      found = true;
      best = d2;
      best_i = i;
      best_t = t;
    }
  }
  SVertex a = hull[best_i], b = hull[(best_i + 1) % m];
  if (!has_id(a) || !has_id(b)) return false;
  out.n = 0;
  out.add(a, 1 - best_t);
  out.add(b, best_t);
  return true;
}

// The sources of one sweep: the snapshot, the attribute columns, the face
// where the next location starts, and the nearest-vertex index, built on
// first use.
struct Sources {
  const CDT& snap;
  const std::vector<std::vector<double>>& columns;
  CDT::Face_handle hint;
  std::unique_ptr<NearestIndex> index;

  // The nearest old vertex that carries an id; an id-less one is never a source.
  bool nearest_rule(const Point& p, Blend& out) {
    if (!index) index = std::make_unique<NearestIndex>(snap);
    SVertex best = index->nearest(p);
    if (best == SVertex()) return false;
    out.n = 1;
    out.v[0] = best;
    out.w[0] = 1;
    return true;
  }

  // The face that contains p, found from `near` or else from the last located
  // face. Strictly inside a face the answer is that face whatever the start;
  // on an edge or a vertex several faces qualify and the location from
  // scratch decides, so that no result depends on the start. On an edge
  // between two finite faces that give p the same value in every column
  // (`blended`, with `out` the blend of the first), either face will do, and
  // no walk from scratch is made.
  CDT::Face_handle locate(const Point& p, CDT::Face_handle near, Blend& out,
                          bool& blended) {
    CDT::Locate_type type;
    int index_in_face;
    CDT::Face_handle f =
        snap.locate(p, type, index_in_face, near != CDT::Face_handle() ? near : hint);
    hint = f;
    blended = type == CDT::EDGE && same_beside(f, index_in_face, p, out);
    if ((type == CDT::EDGE && !blended) || type == CDT::VERTEX) f = snap.locate(p);
    return f;
  }

  // Whether p, on the edge of f opposite its vertex i, takes the same values
  // from f and from the face across that edge; `out` is then f's blend.
  bool same_beside(CDT::Face_handle f, int i, const Point& p, Blend& out) const {
    const CDT::Face_handle g = f->neighbor(i);
    if (snap.is_infinite(f) || snap.is_infinite(g)) return false;
    Blend other;
    bool degenerate = false;
    if (!triangle_rule(f, p, out, degenerate) || !triangle_rule(g, p, other, degenerate))
      return false;
    for (const std::vector<double>& column : columns) {
      const double a = blend_value(out, column), b = blend_value(other, column);
      if (std::memcmp(&a, &b, sizeof a) != 0) return false;
    }
    return true;
  }

  // Picks the first interpolation rule that applies to p.
  bool choose(const Point& p, CDT::Face_handle near, Blend& out) {
    if (snap.dimension() <= 0) {
      if (snap.number_of_vertices() == 0) return false;
      SVertex v = snap.finite_vertices_begin();
      if (!has_id(v)) return false;
      out.n = 1;
      out.v[0] = v;
      out.w[0] = 1;
      return true;
    }
    if (snap.dimension() == 2) {
      bool blended = false;
      CDT::Face_handle f = locate(p, near, out, blended);
      if (blended) return true;
      bool degenerate = false;
      const bool infinite = snap.is_infinite(f);
      if (!infinite && triangle_rule(f, p, out, degenerate)) return true;
      if (infinite || degenerate) {
        if (hull_edge_rule(snap, p, out)) return true;
      }
    }
    return nearest_rule(p, out);
  }
};

// Positions of the pending points along a Hilbert curve, so that each location
// starts next to the previous one.
std::vector<std::size_t> spatial_order(const std::vector<Pending>& pending) {
  std::vector<Point> points;
  points.reserve(pending.size());
  for (const Pending& q : pending) points.push_back(q.p);
  std::vector<std::size_t> order(pending.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  using Traits =
      CGAL::Spatial_sort_traits_adapter_2<K, CGAL::Pointer_property_map<Point>::type>;
  CGAL::hilbert_sort(order.begin(), order.end(), Traits(CGAL::make_property_map(points)));
  return order;
}

}  // namespace

Snapshot::Snapshot() = default;
Snapshot::~Snapshot() = default;

void take_snapshot(const Mesh& mesh, Snapshot& snapshot) {
  if (mesh.attr_names.empty() || mesh.cdt.number_of_vertices() == 0) {
    snapshot.valid = false;
    return;
  }
  snapshot.valid = true;
  snapshot.copy = static_cast<const CDT&>(mesh.cdt);
  snapshot.by_id.clear();
  snapshot.twin.clear();
  snapshot.stamps_of_mesh = true;
}

void interpolate_attributes(Mesh& mesh, const Snapshot& snapshot,
                            const std::vector<Pending>& pending) {
  Sources sources{snapshot.copy, mesh.attr_values, CDT::Face_handle(), nullptr};
  // The faces where the locations start are requested ahead of the walks.
  constexpr std::size_t AHEAD = 4;
  std::vector<std::size_t> order;
  if (std::all_of(pending.begin(), pending.end(),
                  [](const Pending& q) { return q.near != CDT::Face_handle(); })) {
    order.resize(pending.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  } else {
    order = spatial_order(pending);
  }
  for (std::size_t k = 0; k < order.size(); ++k) {
    if (k + 2 * AHEAD < order.size() &&
        pending[order[k + 2 * AHEAD]].near != CDT::Face_handle())
      __builtin_prefetch(&*pending[order[k + 2 * AHEAD]].near);
    if (k + AHEAD < order.size() &&
        pending[order[k + AHEAD]].near != CDT::Face_handle()) {
      const CDT::Face_handle ahead = pending[order[k + AHEAD]].near;
      for (int j = 0; j < 3; ++j) __builtin_prefetch(&ahead->vertex(j)->point());
    }
    const std::size_t i = order[k];
    Blend b;
    if (!sources.choose(pending[i].p, pending[i].near, b)) continue;
    const std::size_t row = pending[i].row;
    for (auto& column : mesh.attr_values) {
      column[row] = blend_value(b, column);
    }
  }
}
