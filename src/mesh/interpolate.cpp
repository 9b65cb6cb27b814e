// Linear interpolation of attributes over the triangulation before a change.
#include "mesh/interpolate.h"

#include <limits>

namespace {

using SVertex = CDT_base::Vertex_handle;

// A weighted sum of attribute rows: sum of weight * value over the sources.
struct Blend {
  SVertex v[3];
  double w[3];
  int n = 0;
};

bool has_id(const SVertex& v) { return v->info().id > 0; }

bool triangle_rule(CDT_base::Face_handle f, const Point& p, Blend& out,
                   bool& degenerate) {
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
  for (int i = 0; i < 3; ++i) {
    if (!has_id(f->vertex(i))) return false;
  }
  const double l0 = ((x1 - px) * (y2 - py) - (y1 - py) * (x2 - px)) * 0.5 / a;
  const double l1 = ((px - x0) * (y2 - y0) - (py - y0) * (x2 - x0)) * 0.5 / a;
  const double l2 = (1 - l0) - l1;
  out.n = 3;
  out.v[0] = f->vertex(0);
  out.v[1] = f->vertex(1);
  out.v[2] = f->vertex(2);
  out.w[0] = l0;
  out.w[1] = l1;
  out.w[2] = l2;
  return true;
}

bool hull_edge_rule(const CDT_base& snap, const Point& p, Blend& out) {
  std::vector<SVertex> hull;
  SVertex inf = snap.infinite_vertex();
  CDT_base::Vertex_circulator vc = snap.incident_vertices(inf, inf->face()), done(vc);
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
  out.n = 2;
  out.v[0] = a;
  out.v[1] = b;
  out.w[0] = 1 - best_t;
  out.w[1] = best_t;
  return true;
}

bool nearest_rule(const CDT_base& snap, const Point& p, Blend& out) {
  SVertex best;
  double best_d = 0;
  for (auto v = snap.finite_vertices_begin(); v != snap.finite_vertices_end(); ++v) {
    const double dx = v->point().x() - p.x(), dy = v->point().y() - p.y();
    const double d2 = dx * dx + dy * dy;
    if (best == SVertex() || d2 < best_d) {
      best = v;
      best_d = d2;
    }
  }
  if (best == SVertex() || !has_id(best)) return false;
  out.n = 1;
  out.v[0] = best;
  out.w[0] = 1;
  return true;
}

// Picks the first interpolation rule that applies to p.
bool choose_sources(const CDT_base& snap, const Point& p, Blend& out) {
  if (snap.dimension() <= 0) {
    if (snap.number_of_vertices() == 0) return false;
    SVertex v = snap.finite_vertices_begin();
    if (has_id(v)) {
      out.n = 1;
      out.v[0] = v;
      out.w[0] = 1;
      return true;
    }
    return nearest_rule(snap, p, out);
  }
  if (snap.dimension() == 2) {
    CDT_base::Face_handle f = snap.locate(p);
    bool degenerate = false;
    const bool infinite = snap.is_infinite(f);
    if (!infinite && triangle_rule(f, p, out, degenerate)) return true;
    if (infinite || degenerate) {
      if (hull_edge_rule(snap, p, out)) return true;
    }
  }
  return nearest_rule(snap, p, out);
}

}  // namespace

void take_snapshot(const Mesh& mesh, Snapshot& snapshot) {
  if (mesh.attr_names.empty() || mesh.cdt.number_of_vertices() == 0) {
    snapshot.valid = false;
    return;
  }
  snapshot.valid = true;
  snapshot.copy = static_cast<const CDT_base&>(mesh.cdt);
}

void interpolate_attributes(Mesh& mesh, const Snapshot& snapshot, const Point& p,
                            std::size_t row) {
  Blend b;
  if (!choose_sources(snapshot.copy, p, b)) return;
  for (auto& column : mesh.attr_values) {
    double value;
    if (b.n == 1) {
      value = column[b.v[0]->info().id - 1];
    } else {
      value = column[b.v[0]->info().id - 1] * b.w[0];
      for (int i = 1; i < b.n; ++i) value += column[b.v[i]->info().id - 1] * b.w[i];
    }
    column[row] = value;
  }
}
