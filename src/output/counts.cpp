// Read-only summaries of a mesh.
#include "output/counts.h"

#include "mesh/mesh.h"
#include "output/frame.h"

// Tallies the mesh's vertices by origin, then its live segments, faces and constrained edges, and
// returns them with the refinement status as a named R list; the mesh is only read.
cpp11::sexp mesh_counts(const Mesh& mesh) {
  int by_origin[3] = {0, 0, 0};
  for (std::size_t k = 0; k < mesh.vertex_by_id.size(); ++k) {
    const int o = mesh.origin_by_id[k];
    // An id whose handle is null has no vertex and is skipped; the range check keeps an origin
    // outside 0 to 2 from indexing past the array.
    if (mesh.vertex_by_id[k] != Vertex_handle() && o >= 0 && o < 3) ++by_origin[o];
  }
  int segments = 0;
  for (const Constraint_id& c : mesh.segment_registry) segments += c != Constraint_id();
  int faces = 0;
  const Triangulation& cdt = mesh.cdt;
  // Below dimension 2 there are no triangles, so the count stays 0.
  if (cdt.dimension() == 2) {
    faces = static_cast<int>(cdt.number_of_faces());
  }
  // An edge shared by several constraints counts once here, so this can differ from the sum over
  // segments.
  const int edges = static_cast<int>(cdt.number_of_subconstraints());
  cpp11::sexp unrefined = integer_column(
      {mesh.n_bad, mesh.n_short_edges, mesh.n_sharp_corner, mesh.n_circumcenter_outside,
       mesh.n_inserted, mesh.budget_hit ? 1 : 0, mesh.stalled ? 1 : 0});
  // The names pair with the values above by position, so both lists must change together.
  cpp11::sexp nm =
      utf8_strings({"bad", "shortEdges", "sharpFixedCorner", "circumcenterOutside",
                    "inserted", "budgetHit", "stalled"});
  cpp11::safe[Rf_setAttrib](unrefined, R_NamesSymbol, nm);
  auto scalar_int = [](int v) { return cpp11::sexp(cpp11::safe[Rf_ScalarInteger](v)); };
  auto scalar_lgl = [](bool v) { return cpp11::sexp(cpp11::safe[Rf_ScalarLogical](v)); };
  return make_named_list(
      {{"input", scalar_int(by_origin[0])},
       {"crossing", scalar_int(by_origin[1])},
       {"steiner", scalar_int(by_origin[2])},
       {"faces", scalar_int(faces)},
       {"segments", scalar_int(segments)},
       {"edges", scalar_int(edges)},
       {"refined", scalar_lgl(mesh.refined)},
       {"mesher_alive", scalar_lgl(mesh.mesher != nullptr)},
       {"min_edge_length", cpp11::sexp(cpp11::safe[Rf_ScalarReal](
                               mesh.refined ? mesh.min_edge_length : NA_REAL))},
       {"unrefined", unrefined}});
}

cpp11::sexp input_segments(const Mesh& mesh) {
  // Collected first because the matrix needs its row count before it is filled; null registry
  // entries get no row.
  std::vector<const Constraint_id*> live;
  for (const Constraint_id& c : mesh.segment_registry) {
    if (c != Constraint_id()) live.push_back(&c);
  }
  const R_xlen_t n = static_cast<R_xlen_t>(live.size());
  cpp11::sexp out = cpp11::safe[Rf_allocMatrix](REALSXP, static_cast<int>(n), 4);
  double* p = REAL(out);
  for (R_xlen_t i = 0; i < n; ++i) {
    const Point& a = constraint_first(mesh, *live[i])->point();
    const Point& b = constraint_last(mesh, *live[i])->point();
    // R stores matrices by column: with n = 3, row 1 fills p[1], p[4], p[7] and p[10].
    p[i] = a.x();
    p[n + i] = a.y();
    p[2 * n + i] = b.x();
    p[3 * n + i] = b.y();
  }
  return out;
}
