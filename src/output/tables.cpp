// Builds the vertices, triangles and segments data frames of a mesh.
#include "output/tables.h"

#include "mesh/domain.h"
#include "mesh/mesh.h"
#include "output/domain_index.h"
#include "output/frame.h"
#include "output/rows.h"

#include <climits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// How many items ahead of a pass in memory order the records that they point
// to are requested: those reads are cache misses, and requested early they
// overlap instead of waiting for one another.
constexpr std::size_t ROWS_AHEAD = 16;

using Columns = std::vector<std::pair<std::string, cpp11::sexp>>;

struct SegmentRows {
  std::vector<std::int32_t> v0, v1, segment, count;
};

cpp11::sexp vertices_table(const Mesh& mesh, const Rows& rows, int n) {
  cpp11::sexp x = cpp11::safe[Rf_allocVector](REALSXP, n);
  cpp11::sexp y = cpp11::safe[Rf_allocVector](REALSXP, n);
  cpp11::sexp origin = cpp11::safe[Rf_allocVector](INTSXP, n);
  cpp11::sexp id = cpp11::safe[Rf_allocVector](INTSXP, n);
  std::vector<cpp11::sexp> attrs;
  std::vector<double*> pa;
  for (std::size_t c = 0; c < mesh.attr_names.size(); ++c) {
    attrs.push_back(cpp11::safe[Rf_allocVector](REALSXP, n));
    pa.push_back(REAL(attrs.back()));
  }
  double* px = REAL(x);
  double* py = REAL(y);
  int* po = INTEGER(origin);
  int* pi = INTEGER(id);
  const std::size_t slots = mesh.vertex_by_id.size();
  for (std::size_t k = 1; k <= slots; ++k) {
    if (k + ROWS_AHEAD <= slots &&
        mesh.vertex_by_id[k + ROWS_AHEAD - 1] != Vertex_handle()) {
      __builtin_prefetch(&mesh.vertex_by_id[k + ROWS_AHEAD - 1]->point());
    }
    const int row = rows.of_id[k] - 1;
    if (row < 0) continue;
    const Point& p = mesh.vertex_by_id[k - 1]->point();
    px[row] = p.x();
    py[row] = p.y();
    po[row] = mesh.origin_by_id[k - 1];
    pi[row] = static_cast<int>(k);
    for (std::size_t c = 0; c < pa.size(); ++c) pa[c][row] = mesh.attr_values[c][k - 1];
  }
  Columns cols{{"x", x}, {"y", y}};
  for (std::size_t c = 0; c < attrs.size(); ++c)
    cols.emplace_back(mesh.attr_names[c], attrs[c]);
  cols.emplace_back("origin", origin);
  cols.emplace_back("id", id);
  return make_data_frame(cols);
}

// An R integer vector of length n, to be filled in place.
cpp11::sexp integer_vector(R_xlen_t n) { return cpp11::safe[Rf_allocVector](INTSXP, n); }

// The columns of the triangles table, filled in place.
struct TriangleColumns {
  int *v0, *v1, *v2, *depth, *distinct;
};

// A constrained edge as a face and the index of the vertex opposite it.
using FaceEdge = std::pair<Face_handle, int>;

// One pass over all faces in memory order. It writes every face's label, and
// the row of every finite face that the rule keeps; `counted` and `distinct`
// give a finite face's depths, the infinite faces have depth 0. The
// constrained edges met on the way go to `constrained`, unless it is null, in
// the faces' order.
template <class Counted, class Distinct>
void write_triangles(Triangulation& cdt, const Rows& rows, std::int32_t which,
                     bool any_segment, Counted counted, Distinct distinct,
                     TriangleColumns out, std::vector<FaceEdge>* constrained) {
  const Vertex_handle inf = cdt.infinite_vertex();
  const auto end = cdt.all_faces_end();
  auto ahead = cdt.all_faces_begin();
  for (std::size_t k = 0; k < ROWS_AHEAD && ahead != end; ++k) ++ahead;
  bool missing = false;
  R_xlen_t row = 0;
  for (auto f = cdt.all_faces_begin(); f != end; ++f) {
    if (ahead != end) {
      for (int i = 0; i < 3; ++i) __builtin_prefetch(&ahead->vertex(i)->info());
      ++ahead;
    }
    if (constrained != nullptr) {
      for (int i = 0; i < 3; ++i) {
        if (f->is_constrained(i)) constrained->emplace_back(f, i);
      }
    }
    const Vertex_handle a = f->vertex(0), b = f->vertex(1), c = f->vertex(2);
    if (a == inf || b == inf || c == inf) {
      if (f->info() != 0) f->info() = 0;
      continue;
    }
    const int label = counted(f);
    if (f->info() != label) f->info() = label;
    if (!label_selected(label, which, any_segment)) continue;
    const std::int32_t r0 = rows(a), r1 = rows(b), r2 = rows(c);
    missing |= r0 == 0 || r1 == 0 || r2 == 0;
    out.v0[row] = r0;
    out.v1[row] = r1;
    out.v2[row] = r2;
    out.depth[row] = label;
    out.distinct[row] = distinct(f, label);
    ++row;
  }
  if (missing) fail_vertex_without_id();
}

// The triangles table; labels every face with its counted depth. The
// constrained edges of a two-dimensional triangulation go to `constrained`
// unless it is null.
cpp11::sexp triangles_table(Mesh& mesh, const ConstrainedEdges& edges, const Rows& rows,
                            std::int32_t which, std::vector<FaceEdge>* constrained) {
  Triangulation& cdt = mesh.cdt;
  const bool two_d = cdt.dimension() == 2;
  const bool any_segment = two_d && has_live_segment(mesh);
  const bool all_zero = depths_all_zero(mesh);
  std::unique_ptr<FaceDepths> depths;
  if (two_d && !all_zero)
    depths = std::make_unique<FaceDepths>(mesh, edges, edges.any_overlap());
  // Every finite face is kept when the rule acts as 0 and no face lies
  // outside hull constraints; otherwise the kept faces are counted first,
  // so that the columns are allocated once at their final length.
  R_xlen_t n = 0;
  if (!two_d) {
    n = 0;
  } else if ((!any_segment || which == 0) && mesh.hull_constraints.empty()) {
    n = static_cast<R_xlen_t>(cdt.number_of_faces());
  } else {
    n = static_cast<R_xlen_t>(depths->count_selected(which, any_segment));
  }
  cpp11::sexp v0 = integer_vector(n), v1 = integer_vector(n), v2 = integer_vector(n),
              depth = integer_vector(n), distinct = integer_vector(n);
  if (two_d) {
    const TriangleColumns out{INTEGER(v0), INTEGER(v1), INTEGER(v2), INTEGER(depth),
                              INTEGER(distinct)};
    const auto same = [](Face_handle, int label) { return label; };
    if (all_zero) {
      write_triangles(
          cdt, rows, which, any_segment, [](Face_handle) { return 0; }, same, out,
          constrained);
    } else {
      const FaceDepths& d = *depths;
      const auto counted = [&d](Face_handle f) { return d.counted(f); };
      if (d.has_distinct()) {
        write_triangles(
            cdt, rows, which, any_segment, counted,
            [&d](Face_handle f, int) { return d.distinct(f); }, out, constrained);
      } else {
        write_triangles(cdt, rows, which, any_segment, counted, same, out, constrained);
      }
    }
    // The readers' index of every face comes from the same depths, which
    // they would compute again.
    if (which == 0 && depths) keep_domain_index(mesh, std::move(depths));
  }
  return make_data_frame({{"v0", v0},
                          {"v1", v1},
                          {"v2", v2},
                          {"depth", depth},
                          {"depth_distinct", distinct}});
}

// Appends the row of constrained edge (a, b) when a constraint other than a
// hull constraint contains it.
void add_segment_row(const ConstrainedEdges& edges, const Rows& rows, Vertex_handle a,
                     Vertex_handle b, SegmentRows& out) {
  if (a->info().id > b->info().id) std::swap(a, b);
  const EdgeConstraints* e = edges.find(a, b);
  if (e == nullptr || e->inputs == 0) return;
  const std::int32_t ra = rows(a), rb = rows(b);
  if (ra == 0 || rb == 0) fail_vertex_without_id();
  out.v0.push_back(ra);
  out.v1.push_back(rb);
  out.segment.push_back(e->min_segment == INT_MAX ? NA_INTEGER : e->min_segment);
  out.count.push_back(e->inputs);
}

// The segments table. In dimension 2 `constrained` holds the constrained
// edges of all faces in the faces' order.
cpp11::sexp segments_table(const Mesh& mesh, const ConstrainedEdges& edges,
                           const Rows& rows, const std::vector<FaceEdge>& constrained) {
  SegmentRows out;
  const Triangulation& cdt = mesh.cdt;
  if (cdt.subconstraints_begin() == cdt.subconstraints_end()) {
    // No constrained edge: nothing to visit.
  } else if (cdt.dimension() == 2) {
    // The finite-edge order: each edge is met from the face that precedes its
    // neighbour in handle order.
    for (const FaceEdge& e : constrained) {
      const Face_handle f = e.first;
      const int i = e.second;
      if (!(f < f->neighbor(i)) || cdt.is_infinite(f, i)) continue;
      add_segment_row(edges, rows, f->vertex(Triangulation::ccw(i)),
                      f->vertex(Triangulation::cw(i)), out);
    }
  } else {
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
      if (!cdt.is_constrained(*e)) continue;
      add_segment_row(edges, rows, e->first->vertex(Triangulation::ccw(e->second)),
                      e->first->vertex(Triangulation::cw(e->second)), out);
    }
  }
  return make_data_frame({{"v0", integer_column(out.v0)},
                          {"v1", integer_column(out.v1)},
                          {"segment", integer_column(out.segment)},
                          {"count", integer_column(out.count)}});
}

}  // namespace

cpp11::sexp mesh_tables(Mesh& mesh, std::int32_t which) {
  const Rows rows = vertex_rows(mesh);
  const int n = rows.count;
  cpp11::sexp vertices = vertices_table(mesh, rows, n);
  const Triangulation& cdt = mesh.cdt;
  std::vector<FaceEdge> constrained;
  const bool collect = cdt.subconstraints_begin() != cdt.subconstraints_end();
  const ConstrainedEdges edges(mesh);
  cpp11::sexp triangles =
      triangles_table(mesh, edges, rows, which, collect ? &constrained : nullptr);
  cpp11::sexp segments = segments_table(mesh, edges, rows, constrained);
  return make_named_list(
      {{"vertices", vertices}, {"triangles", triangles}, {"segments", segments}});
}
