// The engine's view of a mesh, read by the whole-mesh checker.
#include "refine/engine_state.h"

#include "mesh/domain.h"
#include "output/frame.h"
#include "refine/face_test.h"

#include <vector>

namespace {

// Row of each id in the vertices table (ascending ids, removed ones skipped);
// 0 for a vertex without an id.
std::vector<std::int32_t> rows_by_id(const Mesh& mesh) {
  // Ids start at 1, so entry 0 stays 0 for vertices without an id. With ids 1 to 3 and 2 removed,
  // the entries are 0, 1, 0, 2.
  std::vector<std::int32_t> rows(mesh.vertex_by_id.size() + 1, 0);
  std::int32_t n = 0;
  for (std::size_t k = 1; k <= mesh.vertex_by_id.size(); ++k) {
    if (mesh.vertex_by_id[k - 1] != Vertex_handle()) rows[k] = ++n;
  }
  return rows;
}

std::int32_t row_of(const std::vector<std::int32_t>& rows, Vertex_handle v) {
  // As unsigned, a negative id becomes a huge one, so the single bound check below catches it too
  // and gives row 0.
  const auto id = static_cast<std::uint32_t>(v->info().id);
  return id < rows.size() ? rows[id] : 0;
}

cpp11::sexp real_column(const std::vector<double>& values) {
  // The safe wrapper turns an R allocation error into a C++ exception, so destructors still run;
  // the sexp protects the vector from R's garbage collector.
  cpp11::sexp out = cpp11::safe[Rf_allocVector](REALSXP, values.size());
  std::copy(values.begin(), values.end(), REAL(out));
  return out;
}

// Takes int rather than bool so that NA_LOGICAL fits beside 0 and 1.
cpp11::sexp logical_column(const std::vector<int>& values) {
  cpp11::sexp out = cpp11::safe[Rf_allocVector](LGLSXP, values.size());
  std::copy(values.begin(), values.end(), LOGICAL(out));
  return out;
}

cpp11::sexp real_scalar(double v) { return cpp11::safe[Rf_ScalarReal](v); }

}  // namespace

// Gathers plain C++ vectors first and turns them into R columns at the end. Each finite face adds
// one entry to every face column, which keeps their lengths equal; below dimension 2 the face
// table has no rows.
cpp11::sexp engine_state(Mesh& mesh, bool bounds) {
  const std::vector<std::int32_t> rows = rows_by_id(mesh);
  Triangulation& cdt = mesh.cdt;
  std::vector<std::int32_t> v0, v1, v2, depth, h0, h1;
  std::vector<int> in_domain;
  std::vector<double> bound;
  if (cdt.dimension() == 2) {
    // Must come before the loop, which reads the depths from the faces' info.
    label_face_depths(mesh);
    const bool engine = mesh.mesher != nullptr;
    // The R sizing function is not called: the checker must not run user
    // code, which may count its calls.
    const Sizing& sizing = *mesh.criteria.sizing;
    const bool sizing_fn = sizing.has_fn;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
      v0.push_back(row_of(rows, f->vertex(0)));
      v1.push_back(row_of(rows, f->vertex(1)));
      v2.push_back(row_of(rows, f->vertex(2)));
      depth.push_back(f->info());
      in_domain.push_back(engine ? (f->is_in_domain() ? 1 : 0) : NA_LOGICAL);
      // Filled under the same condition that adds the column below, so an unrequested bound is
      // never measured.
      if (bounds)
        bound.push_back(sizing_fn ? NA_REAL : measure_face(f, sizing).area_bound);
    }
  }
  if (!mesh.hull_constraints.empty()) {
    for (auto e = cdt.finite_edges_begin(); e != cdt.finite_edges_end(); ++e) {
      if (!cdt.is_constrained(*e)) continue;
      // An edge is a face and the index of the vertex opposite it, so its ends are the other two
      // vertices.
      const Vertex_handle a = e->first->vertex(Triangulation::ccw(e->second));
      const Vertex_handle b = e->first->vertex(Triangulation::cw(e->second));
      if (count_hull_constraints(mesh, a, b) == 0) continue;
      h0.push_back(row_of(rows, a));
      h1.push_back(row_of(rows, b));
    }
  }
  std::vector<std::pair<std::string, cpp11::sexp>> faces = {
      {"v0", integer_column(v0)},
      {"v1", integer_column(v1)},
      {"v2", integer_column(v2)},
      {"depth", integer_column(depth)},
      {"in_domain", logical_column(in_domain)}};
  if (bounds) faces.emplace_back("area_bound", real_column(bound));
  std::vector<double> sx, sy;
  for (const Point& p : mesh.seeds) {
    sx.push_back(p.x());
    sy.push_back(p.y());
  }
  return make_named_list(
      {{"faces", make_data_frame(faces)},
       {"hull",
        make_data_frame({{"v0", integer_column(h0)}, {"v1", integer_column(h1)}})},
       {"criteria_set", cpp11::safe[Rf_ScalarLogical](mesh.criteria_set)},
       {"domain_mode", integer_column({mesh.domain_mode})},
       {"seeds_x", real_column(sx)},
       {"seeds_y", real_column(sy)},
       {"aspect_bound", real_scalar(mesh.criteria.aspect_bound)},
       {"min_edge_sq", real_scalar(mesh.criteria.min_edge_sq)}});
}
