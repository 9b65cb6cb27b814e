// Dual cells assembled from the corners of the domain's triangles.
#include "output/dual.h"

#include "output/frame.h"
#include "output/sf_geometry.h"
#include "output/shares.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many cells (or triangles) ahead of the one assembled the triangles of
// its corners (the corners and neighbours of the triangle) are requested:
// they lie anywhere in memory, and requested early their reads overlap
// instead of waiting for one another.
constexpr std::size_t CELLS_AHEAD = 8;

// Domains from this many triangles, or cells, are read and assembled by
// DUAL_THREADS threads.
constexpr std::size_t DUAL_PARALLEL_CELLS = 100000;
constexpr std::size_t DUAL_THREADS = 4;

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
  // Each triangle's record is read from the mesh on its own, in shares on
  // threads for many: the reads of the mesh (which only reads) wait on
  // memory, and threads overlap the waits.
  const std::size_t shares = nt < DUAL_PARALLEL_CELLS ? 1 : DUAL_THREADS;
  run_in_shares(nt, shares, [&](std::size_t, std::size_t from, std::size_t to) {
    for (std::size_t t = from; t < to; ++t) {
      if (t + CELLS_AHEAD < to) {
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
      }
      tri.centre = circumcentre(tri.corner[0], tri.corner[1], tri.corner[2]);
    }
  });
  std::vector<std::int64_t> count(nv + 1, 0);
  for (const std::int32_t v : vertex) ++count[static_cast<std::size_t>(v)];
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
// starts the cell. Returns the number of fans.
int assemble_cell(const Corners& c, std::int64_t from, std::int64_t to, Cell& cell) {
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
  int fans = 0;
  for (std::size_t j = 0; j < n; ++j) {
    const std::int64_t r = cell.around[(j + shift) % n].second;
    const Triangle& tri = c.triangle(r);
    const int k = Corners::k(r);
    const bool lead = !c.across_ab(r);
    fans += lead;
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
  return fans;
}

// The rings of a run of cells, assembled without R: the points of every
// ring in turn, the number of points of each ring and of rings of each cell,
// and whether some cell has two fans.
struct CellRings {
  std::vector<XY> points;
  std::vector<std::uint32_t> ring_points;
  std::vector<std::uint32_t> cell_rings;
  bool two_fans = false;
};

// The cells of entries from..to of `vertex` (vertex rows from 1).
void assemble_cells(const Corners& c, const std::vector<std::int32_t>& vertex,
                    std::size_t from, std::size_t to, CellRings& out) {
  // Room for every point at once: a cell of k corners has at most one lead
  // point per fan, four per corner and one closing point per ring.
  std::size_t corners = 0;
  for (std::size_t i = from; i < to; ++i) {
    const std::size_t v = static_cast<std::size_t>(vertex[i]) - 1;
    corners += static_cast<std::size_t>(c.start[v + 1] - c.start[v]);
  }
  out.points.reserve(6 * corners);
  out.ring_points.reserve(to - from);
  out.cell_rings.reserve(to - from);
  Cell cell;
  for (std::size_t i = from; i < to; ++i) {
    if (i + CELLS_AHEAD < to) {
      const std::size_t w = static_cast<std::size_t>(vertex[i + CELLS_AHEAD]) - 1;
      for (std::int64_t e = c.start[w]; e < c.start[w + 1]; ++e) {
        const char* at = reinterpret_cast<const char*>(
            &c.triangle(c.order[static_cast<std::size_t>(e)]));
        __builtin_prefetch(at);
        __builtin_prefetch(at + sizeof(Triangle) - 1);
      }
    }
    const std::size_t v = static_cast<std::size_t>(vertex[i]) - 1;
    out.two_fans = assemble_cell(c, c.start[v], c.start[v + 1], cell) > 1 || out.two_fans;
    out.points.insert(out.points.end(), cell.points.begin(), cell.points.end());
    std::size_t first = 0;
    for (const std::size_t end : cell.ends) {
      out.ring_points.push_back(static_cast<std::uint32_t>(end - first));
      first = end;
    }
    out.cell_rings.push_back(static_cast<std::uint32_t>(cell.ends.size()));
  }
}

// The attributes the cells' objects share (see shared_attributes()): the
// class of every cell, and the dim of every ring matrix of n points, made on
// first use and kept in `by_points` (entry n), a protected list long enough
// for the longest ring.
struct CellAttributes {
  SEXP cell;
  SEXP by_points;

  SEXP ring(std::uint32_t n) const {
    SEXP dim = VECTOR_ELT(by_points, n);
    if (dim == R_NilValue) {
      dim = shared_attributes(R_DimSymbol, matrix_dim(static_cast<int>(n)));
      SET_VECTOR_ELT(by_points, n, dim);
    }
    return dim;
  }
};

// The next cell of `rings` (its `rings` rings, their sizes from `sizes`,
// their points from `points`, both moved past them) as a simple feature: a
// polygon of its rings, or a multipolygon of one polygon per ring. Raw R
// API: the caller's guard covers it.
SEXP cell_feature(std::uint32_t rings, const std::uint32_t*& sizes, const XY*& points,
                  bool multi, const CellAttributes& shared, double* box) {
  SEXP out = PROTECT(Rf_allocVector(VECSXP, rings));
  for (std::uint32_t i = 0; i < rings; ++i) {
    const std::uint32_t n = *sizes++;
    // Each new object goes into a protected one before the next is made.
    SEXP m;
    if (multi) {
      SEXP part = Rf_allocVector(VECSXP, 1);
      SET_VECTOR_ELT(out, i, part);
      m = Rf_allocVector(REALSXP, 2 * static_cast<R_xlen_t>(n));
      SET_VECTOR_ELT(part, 0, m);
    } else {
      m = Rf_allocVector(REALSXP, 2 * static_cast<R_xlen_t>(n));
      SET_VECTOR_ELT(out, i, m);
    }
    give_shared_attributes(m, shared.ring(n), false);
    double* xy = REAL(m);
    for (std::uint32_t j = 0; j < n; ++j) {
      const XY& p = *points++;
      xy[j] = p.x;
      xy[n + j] = p.y;
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
  }
  give_shared_attributes(out, shared.cell, true);
  UNPROTECT(1);
  return out;
}

}  // namespace

cpp11::sexp domain_dual(const Mesh& mesh, const DomainIndex& index, const RowMap& remap,
                        SEXP crs) {
  const Corners c = domain_corners(index, remap);
  const std::size_t nv = c.start.size() - 1;
  std::vector<std::int32_t> vertex;
  for (std::size_t v = 0; v < nv; ++v) {
    if (c.start[v] < c.start[v + 1]) vertex.push_back(static_cast<std::int32_t>(v) + 1);
  }
  // The cells are independent of each other: assembled in shares, on
  // threads for many, then made R objects in order.
  const std::size_t used = vertex.size();
  const std::size_t shares = used < DUAL_PARALLEL_CELLS ? 1 : DUAL_THREADS;
  std::vector<CellRings> rings(shares);
  run_in_shares(used, shares, [&](std::size_t s, std::size_t from, std::size_t to) {
    assemble_cells(c, vertex, from, to, rings[s]);
  });
  // Some vertex with two fans makes every cell a multipolygon.
  bool multi = false;
  std::uint32_t longest = 0;
  for (const CellRings& r : rings) {
    multi = multi || r.two_fans;
    for (const std::uint32_t n : r.ring_points) longest = std::max(longest, n);
  }
  const char* type = multi ? "MULTIPOLYGON" : "POLYGON";
  cpp11::sexp cells = cpp11::safe[Rf_allocVector](VECSXP, static_cast<R_xlen_t>(used));
  cpp11::sexp cls = sfg_class(type);
  cpp11::sexp cell_attributes =
      cpp11::safe[shared_attributes](R_ClassSymbol, cls, R_NilValue);
  cpp11::sexp by_points =
      cpp11::safe[Rf_allocVector](VECSXP, static_cast<R_xlen_t>(longest) + 1);
  const CellAttributes shared{cell_attributes, by_points};
  const double inf = std::numeric_limits<double>::infinity();
  double box[4] = {inf, inf, -inf, -inf};
  // One guard for the loop: it calls nothing but R's API.
  cpp11::unwind_protect([&] {
    R_xlen_t i = 0;
    for (const CellRings& r : rings) {
      const std::uint32_t* sizes = r.ring_points.data();
      const XY* points = r.points.data();
      for (const std::uint32_t n : r.cell_rings)
        SET_VECTOR_ELT(cells, i++, cell_feature(n, sizes, points, multi, shared, box));
    }
  });
  if (used == 0) std::fill(box, box + 4, NA_REAL);
  set_sfc_attributes(cells, type, box, crs);
  // The id and attribute values of the cells' vertices: the row of id k is
  // of_id[k].
  const std::vector<std::int32_t>& of_id = index.vertices.of_id;
  std::vector<std::int32_t> id_of_row(nv + 1, 0);
  for (std::size_t k = 1; k < of_id.size(); ++k) {
    if (of_id[k] > 0)
      id_of_row[static_cast<std::size_t>(of_id[k])] = static_cast<std::int32_t>(k);
  }
  std::vector<std::int32_t> ids(used);
  for (std::size_t i = 0; i < used; ++i)
    ids[i] = id_of_row[static_cast<std::size_t>(vertex[i])];
  std::vector<std::pair<std::string, cpp11::sexp>> values;
  for (std::size_t a = 0; a < mesh.attr_names.size(); ++a) {
    std::vector<double> column(used);
    for (std::size_t i = 0; i < used; ++i)
      column[i] = mesh.attr_values[a][static_cast<std::size_t>(ids[i]) - 1];
    values.emplace_back(mesh.attr_names[a], double_column(column));
  }
  std::vector<double> cx, cy;
  cx.reserve(c.triangles.size());
  cy.reserve(c.triangles.size());
  for (const Triangle& t : c.triangles) {
    cx.push_back(t.centre.x);
    cy.push_back(t.centre.y);
  }
  return make_named_list({{"cells", cells},
                          {"vertex", integer_column(vertex)},
                          {"id", integer_column(ids)},
                          {"attributes", make_named_list(values)},
                          {"x", double_column(cx)},
                          {"y", double_column(cy)}});
}
