// The package's own .Call entry points, registered after the twelve.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

extern "C" {
// C linkage keeps these names unmangled, and the number of parameters of each must match its row
// in call_methods.
SEXP _vorabel_vora_merge_points_cpp(SEXP x, SEXP y, SEXP cutoff);
SEXP _vorabel_vora_fem_cpp(SEXP x, SEXP y, SEXP v0, SEXP v1, SEXP v2, SEXP order);
SEXP _vorabel_vora_conform_cpp(SEXP handle, SEXP gabriel);
SEXP _vorabel_vora_smooth_cpp(SEXP handle, SEXP odt, SEXP sweeps, SEXP seconds);
// All 19 arguments are SEXP, so the compiler cannot catch two that are swapped; the order must
// agree between the R call, this declaration and the definition.
SEXP _vorabel_vora_refine_sized_cpp(SEXP handle, SEXP min_angle, SEXP max_area,
                                    SEXP min_edge, SEXP size_fn, SEXP grid_x, SEXP grid_y,
                                    SEXP grid_z, SEXP domain_mode, SEXP seed_x,
                                    SEXP seed_y, SEXP steps, SEXP max_edge, SEXP region_x,
                                    SEXP region_y, SEXP region_area, SEXP region_edge,
                                    SEXP keep_segments, SEXP kept_segments);
}
