// Entry points of the package's own routines: convert last to first, call, convert back.
#include "cpp11/as.hpp"            // for cpp11::as_cpp, cpp11::as_sexp
#include "cpp11/declarations.hpp"  // for BEGIN_CPP11, END_CPP11

#include "bindings/model_routines.h"
#include "bindings/model_wrappers.h"

extern "C" {

// Converting from the last argument to the first fixes which error R reports when several
// arguments are bad: with a wrong x and a wrong cutoff, the one about cutoff comes up. The other
// entry points keep the same order.
SEXP _vorabel_vora_merge_points_cpp(SEXP x, SEXP y, SEXP cutoff) {
  // BEGIN_CPP11 and END_CPP11 wrap the body in a try block that turns C++ exceptions into R
  // errors, since an exception must not unwind through R's C code.
  BEGIN_CPP11
  const double c = cpp11::as_cpp<double>(cutoff);
  // The vector classes check the type and do not coerce: an integer vector here raises a type
  // error.
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_merge_points_cpp(xv, yv, c);
  END_CPP11
}

SEXP _vorabel_vora_fem_cpp(SEXP x, SEXP y, SEXP v0, SEXP v1, SEXP v2, SEXP order) {
  BEGIN_CPP11
  const int k = cpp11::as_cpp<int>(order);
  cpp11::integers c2(v2);
  cpp11::integers c1(v1);
  cpp11::integers c0(v0);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_fem_cpp(xv, yv, c0, c1, c2, k);
  END_CPP11
}

SEXP _vorabel_vora_refine_sized_cpp(SEXP handle, SEXP min_angle, SEXP max_area,
                                    SEXP min_edge, SEXP size_fn, SEXP grid_x, SEXP grid_y,
                                    SEXP grid_z, SEXP domain_mode, SEXP seed_x,
                                    SEXP seed_y, SEXP steps, SEXP max_edge, SEXP region_x,
                                    SEXP region_y, SEXP region_area, SEXP region_edge,
                                    SEXP keep_segments, SEXP kept_segments) {
  BEGIN_CPP11
  cpp11::integers kept(kept_segments);
  const int keep = cpp11::as_cpp<int>(keep_segments);
  cpp11::doubles re(region_edge);
  cpp11::doubles ra(region_area);
  cpp11::doubles ry(region_y);
  cpp11::doubles rx(region_x);
  const double longest = cpp11::as_cpp<double>(max_edge);
  const double budget = cpp11::as_cpp<double>(steps);
  cpp11::doubles sy(seed_y);
  cpp11::doubles sx(seed_x);
  const int mode = cpp11::as_cpp<int>(domain_mode);
  cpp11::doubles gz(grid_z);
  cpp11::doubles gy(grid_y);
  cpp11::doubles gx(grid_x);
  const double edge = cpp11::as_cpp<double>(min_edge);
  const double area = cpp11::as_cpp<double>(max_area);
  const double angle = cpp11::as_cpp<double>(min_angle);
  // handle and size_fn go through unconverted; resolve_handle checks the handle only after the
  // conversions above have passed. The int result becomes an integer vector of length one.
  return cpp11::as_sexp(vora_refine_sized_cpp(handle, angle, area, edge, size_fn, gx, gy,
                                              gz, mode, sx, sy, budget, longest, rx, ry,
                                              ra, re, keep, kept));
  END_CPP11
}

SEXP _vorabel_vora_conform_cpp(SEXP handle, SEXP gabriel) {
  BEGIN_CPP11
  const bool g = cpp11::as_cpp<bool>(gabriel);
  return cpp11::as_sexp(vora_conform_cpp(handle, g));
  END_CPP11
}

SEXP _vorabel_vora_smooth_cpp(SEXP handle, SEXP odt, SEXP sweeps, SEXP seconds) {
  BEGIN_CPP11
  const double budget = cpp11::as_cpp<double>(seconds);
  const int n = cpp11::as_cpp<int>(sweeps);
  const bool o = cpp11::as_cpp<bool>(odt);
  // The result is already an R list, so it needs no as_sexp, unlike the int of vora_conform_cpp.
  return vora_smooth_cpp(handle, o, n, budget);
  END_CPP11
}

}  // extern "C"
