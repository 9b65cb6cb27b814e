// Dual cells assembled from the corners of the domain's triangles.
#include "output/dual.h"

#include "output/frame.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// How many cells (or triangles) ahead of the one assembled the triangles of
// its corners (the corners and neighbours of the triangle) are requested:
// they lie anywhere in memory, and requested early their reads overlap
// instead of waiting for one another.
constexpr std::size_t CELLS_AHEAD = 8;

struct XY {
  double x, y;
};

// The circumcentre of the triangle a, b, c.
XY circumcentre(const Point& a, const Point& b, const Point& c) {
  const double ux = b.x() - a.x(), uy = b.y() - a.y();
  const double wx = c.x() - a.x(), wy = c.y() - a.y();
  const double d = 2 * (ux * wy - uy * wx);
  const double u2 = ux * ux + uy * uy, w2 = wx * wx + wy * wy;
  return {a.x() + (wy * u2 - uy * w2) / d, a.y() + (ux * w2 - wx * u2) / d};
}

// Where the perpendicular bisector of p1 p2 meets the line through s1 s2.
XY bisector_hit(const Point& p1, const Point& p2, const Point& s1, const Point& s2) {
  const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
  const double mx = (p1.x() + p2.x()) / 2, my = (p1.y() + p2.y()) / 2;
  const double lambda = ((mx - s1.x()) * dx + (my - s1.y()) * dy) /
                        ((s2.x() - s1.x()) * dx + (s2.y() - s1.y()) * dy);
  return {s1.x() + lambda * (s2.x() - s1.x()), s1.y() + lambda * (s2.y() - s1.y())};
}

XY midpoint(const Point& p, const Point& q) {
  return {(p.x() + q.x()) / 2, (p.y() + q.y()) / 2};
}

double dot_at(const Point& p, const Point& q, const Point& r) {
  return (q.x() - p.x()) * (r.x() - p.x()) + (q.y() - p.y()) * (r.y() - p.y());
}

// The part of triangle a, b, c nearer to a than to b and c, as the chain of
// up to four points from edge ab to edge ca; a slot not set is not a number.
// The cases are applied in turn, a later one overwriting the slots it sets,
// so that triangles judged obtuse at two corners by rounding come out as
// before.
void corner_chain(const Point& a, const Point& b, const Point& c, const XY& o, XY* out) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < 4; ++i) out[i] = {nan, nan};
  const bool obtuse_a = dot_at(a, b, c) < 0, obtuse_b = dot_at(b, c, a) < 0,
             obtuse_c = dot_at(c, a, b) < 0;
  if (!(obtuse_a || obtuse_b || obtuse_c)) {
    out[0] = midpoint(a, b);
    out[1] = o;
    out[2] = midpoint(c, a);
  }
  if (obtuse_a) {
    out[0] = midpoint(a, b);
    out[1] = bisector_hit(a, b, b, c);
    out[2] = bisector_hit(c, a, b, c);
    out[3] = midpoint(c, a);
  }
  if (obtuse_b) {
    out[0] = midpoint(a, b);
    out[1] = bisector_hit(a, b, c, a);
  }
  if (obtuse_c) {
    out[0] = bisector_hit(c, a, a, b);
    out[1] = midpoint(c, a);
  }
}

// Whether two points of a ring are one: closer than four rounding steps of
// their largest coordinate.
bool near(const XY& p, const XY& q) {
  const double step = 4 * DBL_EPSILON;
  const double tol =
      step * std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(q.x), std::fabs(q.y)});
  return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol;
}

// A triangle of the domain as the cells read it: corners, circumcentre and
// which of its edges have a triangle of the domain across, in one record so
// that a corner costs one read wherever its triangle lies in memory.
struct Triangle {
  Point corner[3];
  XY centre;
  bool across[3];  // across the edge opposite corner i
};

// The corners of the domain's triangles grouped by vertex. Corner k of
// triangle t is entry 3 t + k; a vertex's corners are in the order k, then t.
struct Corners {
  std::vector<Triangle> triangles;  // by triangle row - 1
  std::vector<std::int64_t> start;  // by vertex row - 1: its first corner in `order`
  std::vector<std::int64_t> order;  // corners grouped by vertex row

  const Triangle& triangle(std::int64_t e) const {
    return triangles[static_cast<std::size_t>(e / 3)];
  }
  static int k(std::int64_t e) { return static_cast<int>(e % 3); }
  // Whether a triangle of the domain lies across edge ab of corner e: the
  // edge opposite corner k + 2.
  bool across_ab(std::int64_t e) const { return triangle(e).across[(k(e) + 2) % 3]; }
};

Corners domain_corners(const DomainIndex& index, const RowMap& remap) {
  Corners c;
  const auto n_base = static_cast<std::int32_t>(index.face_of_row.size());
  std::int32_t kept = 0;
  for (std::int32_t r = 1; r <= n_base; ++r) kept = std::max(kept, remap(r));
  std::vector<Face_handle> faces(static_cast<std::size_t>(kept));
  for (std::int32_t r = 1; r <= n_base; ++r) {
    const std::int32_t row = remap(r);
    if (row > 0) faces[static_cast<std::size_t>(row) - 1] = index.face_of_row[r - 1];
  }
  const std::size_t nt = faces.size();
  c.triangles.resize(nt);
  const std::size_t nv = static_cast<std::size_t>(index.vertices.count);
  std::vector<std::int32_t> vertex(3 * nt);  // vertex row of entry 3 t + k
  std::vector<std::int64_t> count(nv + 1, 0);
  for (std::size_t t = 0; t < nt; ++t) {
    if (t + CELLS_AHEAD < nt) {
      const Face_handle g = faces[t + CELLS_AHEAD];
      for (int k = 0; k < 3; ++k) {
        __builtin_prefetch(&*g->vertex(k));
        __builtin_prefetch(&*g->neighbor(k));
      }
    }
    const Face_handle f = faces[t];
    Triangle& tri = c.triangles[t];
    for (int k = 0; k < 3; ++k) {
      tri.corner[k] = f->vertex(k)->point();
      tri.across[k] = remap(index.row(f->neighbor(k))) > 0;
      vertex[3 * t + k] = index.vertices(f->vertex(k));
      ++count[static_cast<std::size_t>(vertex[3 * t + k])];
    }
    tri.centre = circumcentre(tri.corner[0], tri.corner[1], tri.corner[2]);
  }
  c.start.assign(nv + 1, 0);
  for (std::size_t v = 1; v <= nv; ++v) c.start[v] = c.start[v - 1] + count[v];
  std::vector<std::int64_t> next(c.start.begin(), c.start.end() - 1);
  c.order.resize(3 * nt);
  for (std::size_t k = 0; k < 3; ++k) {
    for (std::size_t t = 0; t < nt; ++t) {
      const auto v = static_cast<std::size_t>(vertex[3 * t + k]);
      c.order[static_cast<std::size_t>(next[v - 1]++)] =
          static_cast<std::int64_t>(3 * t + k);
    }
  }
  return c;
}

// The rings of one vertex's cell, each closed, as points and ring ends.
struct Cell {
  std::vector<XY> points;
  std::vector<std::size_t> ends;  // one past the last point of each ring
  std::vector<std::pair<double, std::int64_t>> around;  // corners by angle
  std::vector<XY> raw;
};

// Around its vertex the corners follow each other counterclockwise in the
// direction of their triangle's centroid; a fan starts at a corner with no
// triangle of the domain across edge ab, and the first such corner by angle
// starts the cell.
void assemble_cell(const Corners& c, std::int64_t from, std::int64_t to, Cell& cell) {
  cell.points.clear();
  cell.ends.clear();
  cell.around.clear();
  for (std::int64_t i = from; i < to; ++i) {
    const std::int64_t r = c.order[static_cast<std::size_t>(i)];
    const Triangle& tri = c.triangle(r);
    const int k = Corners::k(r);
    const Point& a = tri.corner[k];
    const Point& b = tri.corner[(k + 1) % 3];
    const Point& d = tri.corner[(k + 2) % 3];
    const double angle =
        std::atan2((b.y() + d.y()) / 2 - a.y(), (b.x() + d.x()) / 2 - a.x());
    cell.around.emplace_back(angle, r);
  }
  // By insertion, which is stable (equal angles keep the record order) and
  // needs no memory; a vertex has a few corners.
  const std::size_t n = cell.around.size();
  for (std::size_t i = 1; i < n; ++i) {
    const auto item = cell.around[i];
    std::size_t j = i;
    for (; j > 0 && item.first < cell.around[j - 1].first; --j)
      cell.around[j] = cell.around[j - 1];
    cell.around[j] = item;
  }
  std::size_t shift = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!c.across_ab(cell.around[i].second)) {
      shift = i;
      break;
    }
  }
  // The points of the rings in turn, then merged and closed ring by ring.
  const auto close_ring = [&cell]() {
    std::vector<XY>& raw = cell.raw;
    if (raw.empty()) return;  // no point of the chains is a number
    const std::size_t first = cell.points.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (i > 0 && near(raw[i], raw[i - 1])) continue;
      cell.points.push_back(raw[i]);
    }
    if (cell.points.size() - first > 1 && near(cell.points.back(), cell.points[first]))
      cell.points.pop_back();
    const XY head = cell.points[first];
    const XY tail = cell.points.back();
    if (head.x != tail.x || head.y != tail.y) cell.points.push_back(head);
    cell.ends.push_back(cell.points.size());
    raw.clear();
  };
  cell.raw.clear();
  for (std::size_t j = 0; j < n; ++j) {
    const std::int64_t r = cell.around[(j + shift) % n].second;
    const Triangle& tri = c.triangle(r);
    const int k = Corners::k(r);
    const bool lead = !c.across_ab(r);
    if (j > 0 && lead) close_ring();
    const Point& a = tri.corner[k];
    if (lead) cell.raw.push_back({a.x(), a.y()});
    XY chain[4];
    corner_chain(a, tri.corner[(k + 1) % 3], tri.corner[(k + 2) % 3], tri.centre, chain);
    for (const XY& p : chain) {
      if (!std::isnan(p.x)) cell.raw.push_back(p);
    }
  }
  close_ring();
}

// The cell as a simple feature of class `cls`: a polygon of its rings, or a
// multipolygon of one polygon per ring.
SEXP cell_feature(const Cell& cell, bool multi, SEXP cls, double* box) {
  const std::size_t rings = cell.ends.size();
  SEXP out = PROTECT(Rf_allocVector(VECSXP, static_cast<R_xlen_t>(rings)));
  std::size_t from = 0;
  for (std::size_t i = 0; i < rings; ++i) {
    const std::size_t n = cell.ends[i] - from;
    // Each new object goes into a protected one before the next is made.
    SEXP m;
    if (multi) {
      SEXP part = Rf_allocVector(VECSXP, 1);
      SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), part);
      m = Rf_allocMatrix(REALSXP, static_cast<int>(n), 2);
      SET_VECTOR_ELT(part, 0, m);
    } else {
      m = Rf_allocMatrix(REALSXP, static_cast<int>(n), 2);
      SET_VECTOR_ELT(out, static_cast<R_xlen_t>(i), m);
    }
    double* xy = REAL(m);
    for (std::size_t j = 0; j < n; ++j) {
      const XY& p = cell.points[from + j];
      xy[j] = p.x;
      xy[n + j] = p.y;
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
    from = cell.ends[i];
  }
  Rf_setAttrib(out, R_ClassSymbol, cls);
  UNPROTECT(1);
  return out;
}

}  // namespace

cpp11::sexp domain_dual(const DomainIndex& index, const RowMap& remap) {
  const Corners c = domain_corners(index, remap);
  const std::size_t nv = c.start.size() - 1;
  // Some vertex with two fans makes every cell a multipolygon.
  bool multi = false;
  std::size_t used = 0, most = 0;
  for (std::size_t v = 0; v < nv; ++v) {
    const std::int64_t from = c.start[v], to = c.start[v + 1];
    if (from == to) continue;
    ++used;
    most = std::max(most, static_cast<std::size_t>(to - from));
    int fans = 0;
    for (std::int64_t i = from; i < to; ++i)
      fans += !c.across_ab(c.order[static_cast<std::size_t>(i)]);
    multi = multi || fans > 1;
  }
  // Room for the largest cell, so that assembling one never allocates while
  // R objects are made.
  Cell cell;
  cell.around.reserve(most);
  cell.raw.reserve(5 * most + 1);
  cell.points.reserve(5 * most + most + 1);
  cell.ends.reserve(most + 1);
  std::vector<std::int32_t> vertex;
  vertex.reserve(used);
  for (std::size_t v = 0; v < nv; ++v) {
    if (c.start[v] < c.start[v + 1]) vertex.push_back(static_cast<std::int32_t>(v) + 1);
  }
  cpp11::sexp cells = cpp11::safe[Rf_allocVector](VECSXP, static_cast<R_xlen_t>(used));
  cpp11::sexp cls = cpp11::safe[Rf_allocVector](STRSXP, 3);
  SET_STRING_ELT(cls, 0, cpp11::safe[Rf_mkChar]("XY"));
  SET_STRING_ELT(cls, 1, cpp11::safe[Rf_mkChar](multi ? "MULTIPOLYGON" : "POLYGON"));
  SET_STRING_ELT(cls, 2, cpp11::safe[Rf_mkChar]("sfg"));
  MARK_NOT_MUTABLE(cls);
  const double inf = std::numeric_limits<double>::infinity();
  double box[4] = {inf, inf, -inf, -inf};
  // One guard for the loop: it calls nothing but R's API, and the cell's
  // buffers never grow past the room reserved above.
  cpp11::unwind_protect([&] {
    for (std::size_t i = 0; i < used; ++i) {
      if (i + CELLS_AHEAD < used) {
        const std::size_t w = static_cast<std::size_t>(vertex[i + CELLS_AHEAD]) - 1;
        for (std::int64_t e = c.start[w]; e < c.start[w + 1]; ++e) {
          const char* at = reinterpret_cast<const char*>(
              &c.triangle(c.order[static_cast<std::size_t>(e)]));
          __builtin_prefetch(at);
          __builtin_prefetch(at + sizeof(Triangle) - 1);
        }
      }
      const std::size_t v = static_cast<std::size_t>(vertex[i]) - 1;
      assemble_cell(c, c.start[v], c.start[v + 1], cell);
      SET_VECTOR_ELT(cells, static_cast<R_xlen_t>(i),
                     cell_feature(cell, multi, cls, box));
    }
  });
  std::vector<double> cx, cy;
  for (const Triangle& t : c.triangles) {
    cx.push_back(t.centre.x);
    cy.push_back(t.centre.y);
  }
  return make_named_list({{"cells", cells},
                          {"vertex", integer_column(vertex)},
                          {"multi", cpp11::safe[Rf_ScalarLogical](multi)},
                          {"bbox", double_column({box[0], box[1], box[2], box[3]})},
                          {"x", double_column(cx)},
                          {"y", double_column(cy)}});
}
