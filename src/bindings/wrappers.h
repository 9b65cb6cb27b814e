// The .Call entry points, with plain unmangled names.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

extern "C" {
// R's .Call passes each argument as a SEXP and expects a SEXP back, so even single numbers and
// flags arrive as R vectors. R checks the argument count against the registered one, so a
// parameter added here must be counted there too.
SEXP _vorabel_vora_add_points_cpp(SEXP handle, SEXP x, SEXP y, SEXP PA);
SEXP _vorabel_vora_add_segments_cpp(SEXP handle, SEXP from, SEXP to);
SEXP _vorabel_vora_attr_names_cpp(SEXP handle);
SEXP _vorabel_vora_cgal_version_cpp();
SEXP _vorabel_vora_counts_cpp(SEXP handle);
SEXP _vorabel_vora_input_segments_cpp(SEXP handle);
SEXP _vorabel_vora_new_cpp(SEXP names);
// All twelve parameters share one type, so the compiler accepts two swapped arguments silently;
// the order here must match the R call's.
SEXP _vorabel_vora_refine_cpp(SEXP handle, SEXP min_angle, SEXP max_area, SEXP min_edge,
                              SEXP size_fn, SEXP grid_x, SEXP grid_y, SEXP grid_z,
                              SEXP domain_mode, SEXP seed_x, SEXP seed_y, SEXP steps);
SEXP _vorabel_vora_remove_points_cpp(SEXP handle, SEXP ids);
SEXP _vorabel_vora_remove_segments_cpp(SEXP handle, SEXP from, SEXP to, SEXP ids);
// Sizing and domain settings have no parameter here, unlike in the refine call.
SEXP _vorabel_vora_step_cpp(SEXP handle, SEXP steps);
SEXP _vorabel_vora_tables_cpp(SEXP handle, SEXP which);
SEXP _vorabel_vora_face_regions_cpp(SEXP handle, SEXP x, SEXP y, SEXP probes);
SEXP _vorabel_vora_engine_state_cpp(SEXP handle, SEXP bounds);
// The domain mode and seeds come in the same order as in the refine call.
SEXP _vorabel_vora_small_feature_cpp(SEXP handle, SEXP domain_mode, SEXP seed_x,
                                     SEXP seed_y);

// The package's own readers, registered after the twelve.
SEXP _vorabel_vora_edits_cpp(SEXP handle);
SEXP _vorabel_vora_locate_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y);
SEXP _vorabel_vora_basis_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y);
SEXP _vorabel_vora_neighbours_cpp(SEXP handle, SEXP which, SEXP rows, SEXP vertices);
SEXP _vorabel_vora_region_rows_cpp(SEXP handle, SEXP drop);
SEXP _vorabel_vora_quality_cpp(SEXP handle, SEXP which, SEXP rows);
SEXP _vorabel_vora_interpolate_cpp(SEXP handle, SEXP which, SEXP rows, SEXP x, SEXP y,
                                   SEXP values);
// Takes no handle: the coordinates come in as arguments.
SEXP _vorabel_vora_sf_features_cpp(SEXP x, SEXP y, SEXP corners, SEXP crs);
SEXP _vorabel_vora_quality_summary_cpp(SEXP handle, SEXP which, SEXP rows, SEXP asked);
SEXP _vorabel_vora_lacking_cpp(SEXP handle);
SEXP _vorabel_vora_dual_cpp(SEXP handle, SEXP which, SEXP rows, SEXP crs);
}
