// Point location by CGAL's walk, queries taken along a Hilbert curve.
#include "output/locate.h"

#include "output/frame.h"

#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/hilbert_sort.h>
#include <CGAL/property_map.h>

#include <algorithm>
#include <cmath>

namespace {

// Signed double area of a and b seen from p, in the one order of operations
// that every reader uses: swapping a and b negates it exactly.
double cross_from(const Point& p, const Point& a, const Point& b) {
  return (a.x() - p.x()) * (b.y() - p.y()) - (a.y() - p.y()) * (b.x() - p.x());
}

// The candidate of smallest row (after the map) among faces that hold the
// point, or null when none lies in the domain.
struct Choice {
  Face_handle face;
  std::int32_t row = 0;
  void offer(const DomainIndex& index, const RowMap& remap, Face_handle f) {
    const std::int32_t r = remap(index.row(f));
    if (r > 0 && (row == 0 || r < row)) {
      row = r;
      face = f;
    }
  }
};

// Weights inside face f: the areas against the edges opposite each corner over
// their sum, summed in long double as R sums rows.
void face_weights(Face_handle f, const Point& p, double* w) {
  const Point& a = f->vertex(0)->point();
  const Point& b = f->vertex(1)->point();
  const Point& c = f->vertex(2)->point();
  const double d[3] = {cross_from(p, b, c), cross_from(p, c, a), cross_from(p, a, b)};
  const double sum = static_cast<double>(static_cast<long double>(d[0]) + d[1] + d[2]);
  for (int i = 0; i < 3; ++i) w[i] = d[i] / sum;
}

// Weights of a point on the edge of f opposite corner k: along the edge from
// its lower to its higher vertex row, by the coordinate in which the edge is
// longer, so that both faces of the edge give the same two weights.
void edge_weights(Face_handle f, int k, const Point& p, const std::int32_t* v,
                  double* w) {
  const int i1 = (k + 1) % 3, i2 = (k + 2) % 3;
  const bool first_low = v[i1] < v[i2];
  const int lo = first_low ? i1 : i2, hi = first_low ? i2 : i1;
  const Point& a = f->vertex(lo)->point();
  const Point& b = f->vertex(hi)->point();
  const double ex = b.x() - a.x(), ey = b.y() - a.y();
  const double t =
      std::abs(ex) >= std::abs(ey) ? (p.x() - a.x()) / ex : (p.y() - a.y()) / ey;
  w[k] = 0;
  w[lo] = 1 - t;
  w[hi] = t;
}

// Locates one point from the hint, and moves the hint to a finite face there.
Located locate_one(const Triangulation& cdt, DomainIndex& index, const RowMap& remap,
                   const Point& p) {
  Triangulation::Locate_type lt;
  int li = 0;
  const Face_handle f = cdt.walk_locate(p, lt, li, index.hint);
  Choice choice;
  Vertex_handle at;
  switch (lt) {
    case Triangulation::FACE:
      choice.offer(index, remap, f);
      break;
    case Triangulation::EDGE:
      choice.offer(index, remap, f);
      choice.offer(index, remap, f->neighbor(li));
      break;
    case Triangulation::VERTEX: {
      at = f->vertex(li);
      auto fc = cdt.incident_faces(at), done = fc;
      do {
        choice.offer(index, remap, fc);
      } while (++fc != done);
      break;
    }
    default:
      break;
  }
  index.hint = cdt.is_infinite(f) ? f->neighbor(f->index(cdt.infinite_vertex())) : f;
  Located out;
  if (choice.row == 0) return out;
  const Face_handle g = choice.face;
  out.row = choice.row;
  for (int i = 0; i < 3; ++i) out.v[i] = index.vertices(g->vertex(i));
  if (lt == Triangulation::VERTEX) {
    const int j = g->index(at);
    for (int i = 0; i < 3; ++i) out.w[i] = i == j ? 1.0 : 0.0;
  } else if (lt == Triangulation::EDGE) {
    const Vertex_handle a = f->vertex(Triangulation::ccw(li));
    const Vertex_handle b = f->vertex(Triangulation::cw(li));
    edge_weights(g, 3 - g->index(a) - g->index(b), p, out.v, out.w);
  } else {
    face_weights(g, p, out.w);
  }
  return out;
}

bool usable(double w) { return w == w && w != 0; }  // neither NaN nor zero

}  // namespace

std::vector<Located> locate_points(const Mesh& mesh, DomainIndex& index,
                                   const RowMap& remap, const double* x, const double* y,
                                   std::size_t n) {
  std::vector<Located> out(n);
  const Triangulation& cdt = mesh.cdt;
  if (cdt.dimension() != 2 || index.face_of_row.empty()) return out;
  // The points with their input positions, so that the sort moves
  // contiguous records rather than chasing indices.
  using Query = std::pair<Point, std::size_t>;
  std::vector<Query> queries;
  queries.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::isfinite(x[i]) && std::isfinite(y[i]))
      queries.emplace_back(Point(x[i], y[i]), i);
  }
  // Along the curve each point lies close to the one before, whose face
  // starts its walk.
  if (queries.size() > 1) {
    using Traits =
        CGAL::Spatial_sort_traits_adapter_2<K, CGAL::First_of_pair_property_map<Query>>;
    CGAL::hilbert_sort(queries.begin(), queries.end(), Traits(),
                       CGAL::Hilbert_sort_middle_policy());
  }
  for (const Query& q : queries) out[q.second] = locate_one(cdt, index, remap, q.first);
  return out;
}

cpp11::sexp located_list(const std::vector<Located>& located) {
  const R_xlen_t n = static_cast<R_xlen_t>(located.size());
  std::vector<cpp11::sexp> ints, reals;
  for (int k = 0; k < 4; ++k) ints.push_back(cpp11::safe[Rf_allocVector](INTSXP, n));
  for (int k = 0; k < 3; ++k) reals.push_back(cpp11::safe[Rf_allocVector](REALSXP, n));
  int* tri = INTEGER(ints[0]);
  int* v[3] = {INTEGER(ints[1]), INTEGER(ints[2]), INTEGER(ints[3])};
  double* w[3] = {REAL(reals[0]), REAL(reals[1]), REAL(reals[2])};
  for (R_xlen_t q = 0; q < n; ++q) {
    const Located& l = located[static_cast<std::size_t>(q)];
    const bool in = l.row > 0;
    tri[q] = in ? l.row : NA_INTEGER;
    for (int i = 0; i < 3; ++i) {
      v[i][q] = in ? l.v[i] : NA_INTEGER;
      w[i][q] = in ? l.w[i] : NA_REAL;
    }
  }
  return make_named_list({{"triangle", ints[0]},
                          {"v0", ints[1]},
                          {"v1", ints[2]},
                          {"v2", ints[3]},
                          {"w0", reals[0]},
                          {"w1", reals[1]},
                          {"w2", reals[2]}});
}

cpp11::sexp basis_columns(const std::vector<Located>& located, std::int32_t n_vertices) {
  // Counting the entries of each column first places every entry at once;
  // taking the points in order leaves each column's rows ascending.
  std::vector<std::int64_t> count(static_cast<std::size_t>(n_vertices) + 1, 0);
  for (const Located& l : located) {
    if (l.row == 0) continue;
    for (int i = 0; i < 3; ++i) {
      if (usable(l.w[i])) ++count[static_cast<std::size_t>(l.v[i])];
    }
  }
  ColumnArrays out = column_arrays(std::move(count));
  for (std::size_t q = 0; q < located.size(); ++q) {
    const Located& l = located[q];
    if (l.row == 0) continue;
    for (int i = 0; i < 3; ++i) {
      if (!usable(l.w[i])) continue;
      const std::int64_t at = out.next[static_cast<std::size_t>(l.v[i]) - 1]++;
      out.rows[at] = static_cast<int>(q);
      out.vals[at] = l.w[i];
    }
  }
  return out.list;
}

cpp11::sexp interpolated_columns(const std::vector<Located>& located, SEXP values) {
  const R_xlen_t n = static_cast<R_xlen_t>(located.size());
  const R_xlen_t k = Rf_xlength(values);
  cpp11::sexp out = cpp11::safe[Rf_allocVector](VECSXP, k);
  for (R_xlen_t c = 0; c < k; ++c) {
    const double* z = REAL(VECTOR_ELT(values, c));
    cpp11::sexp col = cpp11::safe[Rf_allocVector](REALSXP, n);
    double* acc = REAL(col);
    for (R_xlen_t q = 0; q < n; ++q) {
      const Located& l = located[static_cast<std::size_t>(q)];
      if (l.row == 0) {
        acc[q] = NA_REAL;
        continue;
      }
      // Terms of weight 0 are left out, so that a value missing at a vertex
      // reaches only the points whose triangle weights it.
      double sum = 0;
      for (int i = 0; i < 3; ++i) {
        if (usable(l.w[i])) sum = sum + l.w[i] * z[l.v[i] - 1];
      }
      acc[q] = sum;
    }
    SET_VECTOR_ELT(out, c, col);
  }
  return out;
}
