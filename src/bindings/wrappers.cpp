// Entry points for .Call: convert the arguments last to first, call, convert back.
#include "cpp11/as.hpp"            // for cpp11::as_cpp, cpp11::as_sexp
#include "cpp11/declarations.hpp"  // for BEGIN_CPP11, END_CPP11

#include "bindings/reader_routines.h"
#include "bindings/routines.h"
#include "bindings/wrappers.h"

namespace {

DoubleMatrix as_double_matrix(SEXP x) {
  // Dimensions first, as R reports them for any object; then the type check.
  const int nrow = cpp11::safe[Rf_nrows](x);
  // A plain vector without dimensions counts as one column, so 6 values become a 6 by 1 matrix.
  const int ncol = cpp11::safe[Rf_ncols](x);
  // Only double storage passes: an integer matrix throws here and is not converted.
  cpp11::doubles data(x);
  return DoubleMatrix{data, nrow, ncol};
}

SEXP as_utf8_scalar(const std::string& s) {
  // The bytes are marked as UTF-8 so that R does not read them in the session's native encoding.
  SEXP chr = cpp11::safe[Rf_mkCharCE](s.c_str(), CE_UTF8);
  return cpp11::safe[Rf_ScalarString](chr);
}

}  // namespace

extern "C" {

// The order of the conversions decides which error the user sees when several arguments are bad:
// with both x and y of the wrong type, the message is about y. The handle is resolved only inside
// the routine, so a bad handle is reported after any bad converted argument. Keep this order when
// adding an argument.
SEXP _vorabel_vora_add_points_cpp(SEXP handle, SEXP x, SEXP y, SEXP PA) {
  BEGIN_CPP11
  DoubleMatrix pa = as_double_matrix(PA);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_add_points_cpp(handle, xv, yv, pa);
  // Exceptions end here, after the locals above have been destroyed. RUnwind is a
  // cpp11::unwind_exception, so R resumes its own jump with the token it carries; any other
  // standard exception becomes an R error with its message.
  END_CPP11
}

SEXP _vorabel_vora_add_segments_cpp(SEXP handle, SEXP from, SEXP to) {
  BEGIN_CPP11
  cpp11::integers tv(to);
  cpp11::integers fv(from);
  return vora_add_segments_cpp(handle, fv, tv);
  END_CPP11
}

SEXP _vorabel_vora_attr_names_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_attr_names_cpp(handle);
  END_CPP11
}

SEXP _vorabel_vora_cgal_version_cpp() {
  BEGIN_CPP11
  return as_utf8_scalar(vora_cgal_version_cpp());
  END_CPP11
}

SEXP _vorabel_vora_counts_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_counts_cpp(handle);
  END_CPP11
}

SEXP _vorabel_vora_input_segments_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_input_segments_cpp(handle);
  END_CPP11
}

SEXP _vorabel_vora_new_cpp(SEXP names) {
  BEGIN_CPP11
  cpp11::strings nv(names);
  return vora_new_cpp(nv);
  END_CPP11
}

// `handle` and `size_fn` pass through unconverted: resolve_handle() and r_size_function() deal
// with them after all the conversions below, and the latter accepts R's NULL.
SEXP _vorabel_vora_refine_cpp(SEXP handle, SEXP min_angle, SEXP max_area, SEXP min_edge,
                              SEXP size_fn, SEXP grid_x, SEXP grid_y, SEXP grid_z,
                              SEXP domain_mode, SEXP seed_x, SEXP seed_y, SEXP steps) {
  BEGIN_CPP11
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
  // Here the values return to the order of the signature. angle, area and edge are all doubles, so
  // the compiler would not notice a swap.
  return cpp11::as_sexp(vora_refine_cpp(handle, angle, area, edge, size_fn, gx, gy, gz,
                                        mode, sx, sy, budget));
  END_CPP11
}

SEXP _vorabel_vora_remove_points_cpp(SEXP handle, SEXP ids) {
  BEGIN_CPP11
  cpp11::integers iv(ids);
  // as_sexp() makes the plain int an R integer of length one; routines that already return an R
  // value need no such step.
  return cpp11::as_sexp(vora_remove_points_cpp(handle, iv));
  END_CPP11
}

SEXP _vorabel_vora_remove_segments_cpp(SEXP handle, SEXP from, SEXP to, SEXP ids) {
  BEGIN_CPP11
  cpp11::integers iv(ids);
  cpp11::integers tv(to);
  cpp11::integers fv(from);
  return cpp11::as_sexp(vora_remove_segments_cpp(handle, fv, tv, iv));
  END_CPP11
}

// The budget is an int here but a double in the refine routine: a whole double such as 2 converts,
// while 2.5 is an error.
SEXP _vorabel_vora_step_cpp(SEXP handle, SEXP steps) {
  BEGIN_CPP11
  const int budget = cpp11::as_cpp<int>(steps);
  return cpp11::as_sexp(vora_step_cpp(handle, budget));
  END_CPP11
}

SEXP _vorabel_vora_tables_cpp(SEXP handle, SEXP which) {
  BEGIN_CPP11
  const int w = cpp11::as_cpp<int>(which);
  return vora_tables_cpp(handle, w);
  END_CPP11
}

SEXP _vorabel_vora_face_regions_cpp(SEXP handle, SEXP x, SEXP y, SEXP probes) {
  BEGIN_CPP11
  const int p = cpp11::as_cpp<int>(probes);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_face_regions_cpp(handle, xv, yv, p);
  END_CPP11
}

SEXP _vorabel_vora_engine_state_cpp(SEXP handle, SEXP bounds) {
  BEGIN_CPP11
  const int b = cpp11::as_cpp<int>(bounds);
  // An NA arrives as NA_INTEGER, which the routine treats like 0.
  return vora_engine_state_cpp(handle, b);
  END_CPP11
}

SEXP _vorabel_vora_small_feature_cpp(SEXP handle, SEXP domain_mode, SEXP seed_x,
                                     SEXP seed_y) {
  BEGIN_CPP11
  cpp11::doubles sy(seed_y);
  cpp11::doubles sx(seed_x);
  const int mode = cpp11::as_cpp<int>(domain_mode);
  // An NA mode survives the conversion as NA_INTEGER, the value the routine tests for to choose
  // the stored domain.
  return vora_small_feature_cpp(handle, mode, sx, sy);
  END_CPP11
}

// The count is computed before cpp11::safe enters R, so an exception from resolving the handle
// never crosses R's C frames. Only the allocation of the scalar, which can fail with an R error,
// runs under the protection.
SEXP _vorabel_vora_edits_cpp(SEXP handle) {
  BEGIN_CPP11
  return cpp11::safe[Rf_ScalarReal](vora_edits_cpp(handle));
  END_CPP11
}

SEXP _vorabel_vora_locate_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y) {
  BEGIN_CPP11
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  // "Every row" has to come as a zero-length integer vector: R's NULL is not an integer vector and
  // throws here.
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_locate_cpp(handle, w, rv, xv, yv);
  END_CPP11
}

SEXP _vorabel_vora_basis_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y) {
  BEGIN_CPP11
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_basis_cpp(handle, w, rv, xv, yv);
  END_CPP11
}

SEXP _vorabel_vora_neighbours_cpp(SEXP handle, SEXP which, SEXP rows, SEXP vertices) {
  BEGIN_CPP11
  const int v = cpp11::as_cpp<int>(vertices);
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_neighbours_cpp(handle, w, rv, v);
  END_CPP11
}

SEXP _vorabel_vora_region_rows_cpp(SEXP handle, SEXP drop) {
  BEGIN_CPP11
  cpp11::integers dv(drop);
  return vora_region_rows_cpp(handle, dv);
  END_CPP11
}

SEXP _vorabel_vora_quality_cpp(SEXP handle, SEXP which, SEXP rows) {
  BEGIN_CPP11
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_quality_cpp(handle, w, rv);
  END_CPP11
}

// Only `values` itself is checked here, and it must be a list; a data frame passes, being stored
// as one. Its columns go on to interpolated_columns() as they are.
SEXP _vorabel_vora_interpolate_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y,
                                   SEXP values) {
  BEGIN_CPP11
  cpp11::list vv(values);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_interpolate_cpp(handle, w, rv, xv, yv, vv);
  END_CPP11
}

// Works without a mesh handle. `corners` is checked here only for being a list; its elements are
// checked in the routine, so a wrong type of x or y is reported before a bad corner vector.
SEXP _vorabel_vora_sf_features_cpp(SEXP x, SEXP y, SEXP corners, SEXP crs) {
  BEGIN_CPP11
  cpp11::list cv(corners);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_sf_features_cpp(xv, yv, cv, crs);
  END_CPP11
}

SEXP _vorabel_vora_quality_summary_cpp(SEXP handle, SEXP which, SEXP rows, SEXP asked) {
  BEGIN_CPP11
  const double a = cpp11::as_cpp<double>(asked);
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  return vora_quality_summary_cpp(handle, w, rv, a);
  END_CPP11
}

SEXP _vorabel_vora_lacking_cpp(SEXP handle) {
  BEGIN_CPP11
  return vora_lacking_cpp(handle);
  END_CPP11
}

SEXP _vorabel_vora_dual_cpp(SEXP handle, SEXP which, SEXP rows, SEXP crs) {
  BEGIN_CPP11
  cpp11::integers rv(rows);
  const int w = cpp11::as_cpp<int>(which);
  // `crs` goes on as the R object it is, with no conversion or type check at this level.
  return vora_dual_cpp(handle, w, rv, crs);
  END_CPP11
}

}  // extern "C"
