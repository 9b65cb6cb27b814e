// The package's own routines: resolve, call the core, hand back R values.
#include "bindings/model_routines.h"

#include "bindings/handle.h"
#include "bindings/r_call.h"
#include "bindings/refine_request.h"
#include "mesh/editing.h"
#include "mesh/errors.h"
#include "mesh/merge_points.h"
#include "output/fem.h"
#include "refine/conform.h"
#include "refine/driver.h"
#include "refine/interrupt.h"
#include "refine/smooth.h"
#include "output/frame.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Carries R calls into the mesh, refinement and matrix code. Each routine turns its arguments into
// core types, runs one core function and hands back the result. The routines that change a mesh
// first resolve the handle, then hold an EditScope and an InterruptScope on the stack until the
// core function returns or throws. The routines without a handle work on plain vectors, cut them
// to the shortest length and shift between R's 1-based rows and the core's 0-based ones.
SEXP vora_merge_points_cpp(cpp11::doubles x, cpp11::doubles y, double cutoff) {
  const std::size_t n = static_cast<std::size_t>(std::min(x.size(), y.size()));
  std::vector<std::int32_t> into = merge_close_points(
      REAL(static_cast<SEXP>(x)), REAL(static_cast<SEXP>(y)), n, cutoff);
  for (auto& k : into) ++k;  // rows are 1-based in R
  return integer_column(into);
}

namespace {

// The result arrays as R vectors, kept in the order they were asked for.
class RArrays : public ResultArrays {
 public:
  std::int32_t* integers(const std::string& name, std::size_t length) override {
    return INTEGER(add(name, INTSXP, length));
  }
  double* doubles(const std::string& name, std::size_t length) override {
    return REAL(add(name, REALSXP, length));
  }
  // The arrays as a named list.
  cpp11::sexp list() const { return make_named_list(arrays_); }

 private:
  // Allocates a vector and keeps it in arrays_, whose cpp11::sexp protects it from R's garbage
  // collector; that is why the raw pointers given to the core stay valid while this object lives.
  SEXP add(const std::string& name, SEXPTYPE type, std::size_t length) {
    cpp11::sexp v = cpp11::safe[Rf_allocVector](type, static_cast<R_xlen_t>(length));
    arrays_.emplace_back(name, v);
    return v;
  }
  std::vector<std::pair<std::string, cpp11::sexp>> arrays_;
};

// 0-based corners from 1-based rows, checked against the vertex count.
std::vector<std::int32_t> corners(const cpp11::integers& v, R_xlen_t n) {
  std::vector<std::int32_t> out(static_cast<std::size_t>(v.size()));
  const int* p = INTEGER(static_cast<SEXP>(v));
  for (R_xlen_t k = 0; k < v.size(); ++k) {
    // With n = 4, rows 1 to 4 pass and become 0 to 3, while 0, 5 and NA fail. The corners reach
    // fem_matrices as plain pointers with no further check in between.
    if (p[k] == NA_INTEGER || p[k] < 1 || p[k] > n) fail("triangle corner out of range");
    out[static_cast<std::size_t>(k)] = p[k] - 1;
  }
  return out;
}

}  // namespace

SEXP vora_fem_cpp(cpp11::doubles x, cpp11::doubles y, cpp11::integers v0,
                  cpp11::integers v1, cpp11::integers v2, int order) {
  const R_xlen_t n = std::min(x.size(), y.size());
  const std::size_t nt =
      static_cast<std::size_t>(std::min(v0.size(), std::min(v1.size(), v2.size())));
  // Each vector is checked over its whole length, even past nt, so a bad row in the longer tail of
  // one fails too.
  const auto c0 = corners(v0, n), c1 = corners(v1, n), c2 = corners(v2, n);
  RArrays out;
  fem_matrices(REAL(static_cast<SEXP>(x)), REAL(static_cast<SEXP>(y)),
               static_cast<std::size_t>(n), c0.data(), c1.data(), c2.data(), nt, order,
               out);
  return out.list();
}

int vora_refine_sized_cpp(SEXP handle, double min_angle, double max_area, double min_edge,
                          SEXP size_fn, cpp11::doubles grid_x, cpp11::doubles grid_y,
                          cpp11::doubles grid_z, int domain_mode, cpp11::doubles seed_x,
                          cpp11::doubles seed_y, double steps, double max_edge,
                          cpp11::doubles region_x, cpp11::doubles region_y,
                          cpp11::doubles region_area, cpp11::doubles region_edge,
                          int keep_segments, cpp11::integers kept_segments) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  RefineRequest request =
      refine_request(handle, min_angle, max_area, min_edge, size_fn, grid_x, grid_y,
                     grid_z, domain_mode, seed_x, seed_y, steps);
  // The overall edge bound is passed on as given, while the region bounds below are squared.
  request.max_edge = max_edge;
  const R_xlen_t nr = std::min(std::min(region_x.size(), region_y.size()),
                               std::min(region_area.size(), region_edge.size()));
  for (R_xlen_t k = 0; k < nr; ++k) {
    // A region's edge bound is stored squared: 0.5 becomes 0.25. Zero, negative and NaN values
    // fail e > 0 and become -1, meaning no bound.
    const double e = region_edge[k];
    request.regions.push_back(
        RegionBound{region_x[k], region_y[k], region_area[k], e > 0 ? e * e : -1.0});
  }
  request.keep_segments = keep_segments;
  request.kept_segments.assign(kept_segments.begin(), kept_segments.end());
  InterruptScope interrupts(check_r_interrupt);
  return refine(mesh, std::move(request));
}

int vora_conform_cpp(SEXP handle, bool gabriel) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  InterruptScope interrupts(check_r_interrupt);
  return conform(mesh, gabriel);
}

SEXP vora_smooth_cpp(SEXP handle, bool odt, int sweeps, double seconds) {
  Mesh& mesh = resolve_handle(handle);
  EditScope edit(mesh);
  InterruptScope interrupts(check_r_interrupt);
  const SmoothResult r = smooth(mesh, odt, sweeps, seconds);
  // Each count becomes an integer vector of length one, so R gets a named list of three plain
  // numbers.
  return make_named_list({{"moves", integer_column({r.moves})},
                          {"vertices", integer_column({r.vertices})},
                          {"sweeps", integer_column({r.sweeps})}});
}
