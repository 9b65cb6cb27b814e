// Each routine: resolve the handle, call the mesh operation, hand back R values.
#include "bindings/routines.h"

#include "bindings/refine_request.h"

#include "bindings/handle.h"
#include "bindings/progress.h"
#include "bindings/r_call.h"
#include "bindings/size_function.h"
#include "mesh/editing.h"
#include "mesh/points.h"
#include "mesh/removal.h"
#include "mesh/segments.h"
#include "output/counts.h"
#include "output/frame.h"
#include "output/region_table.h"
#include "output/tables.h"
#include "refine/driver.h"
#include "refine/engine_state.h"
#include "refine/interrupt.h"
#include "refine/small_feature_run.h"

#include <CGAL/version.h>

#include <algorithm>

namespace {

// Points into the vector's own storage, so the result is valid only while the R vector is
// protected.
const double* doubles_of(const cpp11::doubles& v) { return REAL(static_cast<SEXP>(v)); }
const int* ints_of(const cpp11::integers& v) { return INTEGER(static_cast<SEXP>(v)); }
// The copy belongs to C++ and can outlast the R vector, unlike the pointer from doubles_of().
// refine_request() uses both: it copies the grid and borrows the seeds.
std::vector<double> copy_of(const cpp11::doubles& v) {
  const double* p = doubles_of(v);
  return std::vector<double>(p, p + v.size());
}

}  // namespace

SEXP vora_add_points_cpp(SEXP handle, cpp11::doubles x, cpp11::doubles y,
                         DoubleMatrix PA) {
  Mesh& mesh = resolve_handle(handle);
  // The scope opens once the handle has resolved and lasts until the routine returns or throws, so
  // building the R result falls inside it too.
  EditScope edit(mesh);
  MatrixView pa{doubles_of(PA.data), PA.nrow, PA.ncol};
  // The lengths of x and y go along separately here, not cut to the shorter one as the seeds of a
  // refinement are.
  return integer_column(
      add_points(mesh, doubles_of(x), x.size(), doubles_of(y), y.size(), pa));
}

SEXP vora_add_segments_cpp(SEXP handle, cpp11::integers from, cpp11::integers to) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  return integer_column(
      add_segments(mesh, ints_of(from), from.size(), ints_of(to), to.size()));
}

SEXP vora_attr_names_cpp(SEXP handle) {
  return utf8_strings(attribute_names(resolve_handle(handle)));
}

// The string is fixed by the CGAL headers at compile time, so it names the version the package was
// built with.
std::string vora_cgal_version_cpp() { return CGAL_VERSION_STR; }

// Takes no EditScope, unlike the routines that add, remove or refine.
SEXP vora_counts_cpp(SEXP handle) { return mesh_counts(resolve_handle(handle)); }

SEXP vora_input_segments_cpp(SEXP handle) {
  return input_segments(resolve_handle(handle));
}

SEXP vora_new_cpp(cpp11::strings names) {
  std::vector<std::string> utf8;
  utf8.reserve(names.size());
  SEXP raw = names;
  for (R_xlen_t i = 0; i < names.size(); ++i) {
    // Translation can raise an R error, which cpp11::safe turns into an exception so that `utf8`
    // is still destroyed. The text is copied at once, because R may reclaim a translated buffer
    // when the .Call ends.
    utf8.emplace_back(cpp11::safe[Rf_translateCharUTF8](STRING_ELT(raw, i)));
  }
  return make_handle(make_mesh(std::move(utf8)));
}

int vora_refine_cpp(SEXP handle, double min_angle, double max_area, double min_edge,
                    SEXP size_fn, cpp11::doubles grid_x, cpp11::doubles grid_y,
                    cpp11::doubles grid_z, int domain_mode, cpp11::doubles seed_x,
                    cpp11::doubles seed_y, double steps) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  // The request points into seed_x and seed_y, which live until refine() has returned because they
  // are parameters of this routine. Building it already calls into R to protect the sizing
  // function, so it can throw with the edit scope open.
  RefineRequest request =
      refine_request(handle, min_angle, max_area, min_edge, size_fn, grid_x, grid_y,
                     grid_z, domain_mode, seed_x, seed_y, steps);
  InterruptScope interrupts(check_r_interrupt);
  return refine(mesh, std::move(request));
}

RefineRequest refine_request(SEXP handle, double min_angle, double max_area,
                             double min_edge, SEXP size_fn, const cpp11::doubles& grid_x,
                             const cpp11::doubles& grid_y, const cpp11::doubles& grid_z,
                             int domain_mode, const cpp11::doubles& seed_x,
                             const cpp11::doubles& seed_y, double steps) {
  // The values are matched to the fields by position, so their order must follow the declaration
  // of RefineRequest. The first three are all doubles, and swapping two of them would still
  // compile.
  return RefineRequest{min_angle,
                       max_area,
                       min_edge,
                       r_size_function(size_fn),
                       copy_of(grid_x),
                       copy_of(grid_y),
                       copy_of(grid_z),
                       domain_mode,
                       doubles_of(seed_x),
                       doubles_of(seed_y),
                       static_cast<std::size_t>(std::min(seed_x.size(), seed_y.size())),
                       steps,
                       progress_of(handle)};
}

int vora_remove_points_cpp(SEXP handle, cpp11::integers ids) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  return remove_points(mesh, ints_of(ids), ids.size());
}

int vora_remove_segments_cpp(SEXP handle, cpp11::integers from, cpp11::integers to,
                             cpp11::integers ids) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  return remove_segments(mesh, ints_of(from), from.size(), ints_of(to), to.size(),
                         ints_of(ids), ids.size());
}

int vora_step_cpp(SEXP handle, int steps) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  InterruptScope interrupts(check_r_interrupt);
  // The progress function is looked up again for this call, since the handle's attribute lasts for
  // one call only; without it progress_of() gives an empty callable.
  return step(mesh, steps, progress_of(handle));
}

SEXP vora_tables_cpp(SEXP handle, int which) {
  return mesh_tables(resolve_handle(handle), which);
}

SEXP vora_face_regions_cpp(SEXP handle, cpp11::doubles x, cpp11::doubles y, int probes) {
  Mesh& mesh = resolve_handle(handle);
  return region_table(mesh, doubles_of(x), doubles_of(y),
                      static_cast<std::size_t>(std::min(x.size(), y.size())),
                      probes != 0);
}

SEXP vora_engine_state_cpp(SEXP handle, int bounds) {
  // NA_INTEGER is itself nonzero and needs its own test: 1 asks for the bounds, 0 and NA do not.
  return engine_state(resolve_handle(handle), bounds != 0 && bounds != NA_INTEGER);
}

SEXP vora_small_feature_cpp(SEXP handle, int domain_mode, cpp11::doubles seed_x,
                            cpp11::doubles seed_y) {
  Mesh& mesh = resolve_handle(handle);
  double found[4];
  // NA becomes a null pointer, which keeps "use the stored domain" apart from every real mode.
  // `found` starts uninitialised, so small_feature_of_run() has to write all four values: all four
  // go back to R.
  small_feature_of_run(mesh, domain_mode == NA_INTEGER ? nullptr : &domain_mode,
                       doubles_of(seed_x), doubles_of(seed_y),
                       static_cast<std::size_t>(std::min(seed_x.size(), seed_y.size())),
                       found);
  cpp11::writable::doubles out({found[0], found[1], found[2], found[3]});
  return out;
}
