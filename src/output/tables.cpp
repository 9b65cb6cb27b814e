// Builds the vertices, triangles and segments data frames of a mesh.
#include "output/tables.h"

#include "mesh/domain.h"
#include "output/frame.h"

#include <climits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Rows of the vertices table by id: entry k is the row of id k, 0 when id k
// has no live vertex. Without removed vertices every row is its id.
struct Rows {
  std::vector<std::int32_t> of_id;
  bool identity;
  // The row of a vertex. A vertex without an id, or whose id has no live slot,
  // has no row: the tables refuse it rather than point at row 0.
  std::int32_t operator()(Vertex_handle v) const {
    const std::int32_t id = v->info().id;
    const std::int32_t row = id <= 0 || static_cast<std::size_t>(id) >= of_id.size() ? 0
                             : identity                                              ? id
                                        : of_id[id];
    if (row == 0) throw std::runtime_error("the mesh has a vertex without an id");
    return row;
  }
};

// Whether some edge carries two or more input constraints.
bool has_overlapping_inputs(const Mesh& mesh) {
  for (auto sc = mesh.cdt.subconstraints_begin(); sc != mesh.cdt.subconstraints_end();
       ++sc) {
    int inputs = 0;
    for (auto& context : *sc->second) {
      if (mesh.hull_constraints.count(context.id()) == 0 && ++inputs > 1) return true;
    }
  }
  return false;
}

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
  for (std::size_t c = 0; c < mesh.attr_names.size(); ++c) {
    attrs.push_back(cpp11::safe[Rf_allocVector](REALSXP, n));
  }
  double* px = REAL(x);
  double* py = REAL(y);
  int* po = INTEGER(origin);
  int* pi = INTEGER(id);
  for (std::size_t k = 1; k < rows.of_id.size(); ++k) {
    const int row = rows.of_id[k] - 1;
    if (row < 0) continue;
    const Point& p = mesh.vertex_by_id[k - 1]->point();
    px[row] = p.x();
    py[row] = p.y();
    po[row] = mesh.origin_by_id[k - 1];
    pi[row] = static_cast<int>(k);
    for (std::size_t c = 0; c < attrs.size(); ++c)
      REAL(attrs[c])[row] = mesh.attr_values[c][k - 1];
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

// The distinct depth of every finite face, in face order, where it can differ
// from the counted depth: only where some edge carries two input constraints.
std::vector<std::int32_t> distinct_depths(Mesh& mesh) {
  std::vector<std::int32_t> out;
  if (!has_overlapping_inputs(mesh)) return out;
  compute_depths(mesh, DEPTH_DISTINCT);
  out.reserve(mesh.cdt.number_of_faces());
  for (auto f = mesh.cdt.finite_faces_begin(); f != mesh.cdt.finite_faces_end(); ++f) {
    out.push_back(f->info());
  }
  return out;
}

cpp11::sexp triangles_table(Mesh& mesh, const Rows& rows, std::int32_t which) {
  Triangulation& cdt = mesh.cdt;
  const bool two_d = cdt.dimension() == 2;
  std::vector<std::int32_t> distinct_of_face;
  bool has_segment = false;
  R_xlen_t n = 0;
  if (two_d) {
    distinct_of_face = distinct_depths(mesh);
    label_face_depths(mesh);
    has_segment = has_live_segment(mesh);
    // Every finite face is kept when the rule acts as 0 and no face lies
    // outside hull constraints; otherwise the kept faces are counted first,
    // so that the columns are allocated once at their final length.
    if ((!has_segment || which == 0) && mesh.hull_constraints.empty()) {
      n = static_cast<R_xlen_t>(cdt.number_of_faces());
    } else {
      for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (face_selected(cdt, f, which, has_segment)) ++n;
      }
    }
  }
  cpp11::sexp v0 = integer_vector(n), v1 = integer_vector(n), v2 = integer_vector(n),
              depth = integer_vector(n), distinct = integer_vector(n);
  if (n > 0) {
    int *p0 = INTEGER(v0), *p1 = INTEGER(v1), *p2 = INTEGER(v2), *pd = INTEGER(depth),
        *pe = INTEGER(distinct);
    const bool distinct_as_counted = distinct_of_face.empty();
    std::size_t index = 0;
    R_xlen_t row = 0;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f, ++index) {
      if (!face_selected(cdt, f, which, has_segment)) continue;
      p0[row] = rows(f->vertex(0));
      p1[row] = rows(f->vertex(1));
      p2[row] = rows(f->vertex(2));
      pd[row] = f->info();
      pe[row] = distinct_as_counted ? f->info() : distinct_of_face[index];
      ++row;
    }
  }
  return make_data_frame({{"v0", v0},
                          {"v1", v1},
                          {"v2", v2},
                          {"depth", depth},
                          {"depth_distinct", distinct}});
}

// Appends the row of constrained edge (a, b) when a constraint other than a
// hull constraint contains it.
void add_segment_row(const Mesh& mesh, const Rows& rows, Vertex_handle a, Vertex_handle b,
                     SegmentRows& out) {
  const Triangulation& cdt = mesh.cdt;
  if (a->info().id > b->info().id) std::swap(a, b);
  if (!cdt.is_subconstraint(a, b)) return;
  std::int32_t n = 0, min_seg = INT_MAX;
  for (auto ctx = cdt.contexts_begin(a, b); ctx != cdt.contexts_end(a, b); ++ctx) {
    const Constraint_id c = ctx->id();
    if (mesh.hull_constraints.count(c)) continue;
    ++n;
    auto it = mesh.segment_of_constraint.find(c);
    if (it != mesh.segment_of_constraint.end() && it->second < min_seg)
      min_seg = it->second;
  }
  if (n == 0) return;
  out.v0.push_back(rows(a));
  out.v1.push_back(rows(b));
  out.segment.push_back(min_seg == INT_MAX ? NA_INTEGER : min_seg);
  out.count.push_back(n);
}

cpp11::sexp segments_table(const Mesh& mesh, const Rows& rows) {
  SegmentRows out;
  const Triangulation& cdt = mesh.cdt;
  if (cdt.subconstraints_begin() == cdt.subconstraints_end()) {
    // No constrained edge: nothing to visit.
  } else if (cdt.dimension() == 2) {
    // The finite-edge order, visiting only constrained edges: each edge is met
    // from the face that precedes its neighbour in handle order.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
      for (int i = 0; i < 3; ++i) {
        if (!f->is_constrained(i) || !(Face_handle(f) < f->neighbor(i))) continue;
        if (cdt.is_infinite(f, i)) continue;
        add_segment_row(mesh, rows, f->vertex(Triangulation::ccw(i)),
                        f->vertex(Triangulation::cw(i)), out);
      }
    }
  } else {
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
      if (!cdt.is_constrained(*e)) continue;
      add_segment_row(mesh, rows, e->first->vertex(Triangulation::ccw(e->second)),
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
  Rows rows{std::vector<std::int32_t>(mesh.vertex_by_id.size() + 1, 0), false};
  int n = 0;
  for (std::size_t k = 1; k <= mesh.vertex_by_id.size(); ++k) {
    if (mesh.vertex_by_id[k - 1] != Vertex_handle()) rows.of_id[k] = ++n;
  }
  rows.identity = static_cast<std::size_t>(n) == mesh.vertex_by_id.size();
  cpp11::sexp vertices = vertices_table(mesh, rows, n);
  cpp11::sexp triangles = triangles_table(mesh, rows, which);
  cpp11::sexp segments = segments_table(mesh, rows);
  return make_named_list(
      {{"vertices", vertices}, {"triangles", triangles}, {"segments", segments}});
}
