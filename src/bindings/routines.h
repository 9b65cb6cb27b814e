// The implementation functions of the routines, with native argument types.
#pragma once

#include "cpp11/doubles.hpp"   // for cpp11::doubles
#include "cpp11/integers.hpp"  // for cpp11::integers
#include "cpp11/list.hpp"      // for cpp11::list
#include "cpp11/strings.hpp"   // for cpp11::strings

#include <string>

// A double matrix stored by column, with the dimensions R reports for it.
struct DoubleMatrix {
  cpp11::doubles data;
  int nrow;
  int ncol;
};

SEXP vora_add_points_cpp(SEXP handle, cpp11::doubles x, cpp11::doubles y,
                         DoubleMatrix PA);
SEXP vora_add_segments_cpp(SEXP handle, cpp11::integers from, cpp11::integers to);
SEXP vora_attr_names_cpp(SEXP handle);
std::string vora_cgal_version_cpp();
SEXP vora_counts_cpp(SEXP handle);
SEXP vora_input_segments_cpp(SEXP handle);
SEXP vora_new_cpp(cpp11::strings names);
int vora_refine_cpp(SEXP handle, double min_angle, double max_area, double min_edge,
                    SEXP size_fn, cpp11::doubles grid_x, cpp11::doubles grid_y,
                    cpp11::doubles grid_z, int domain_mode, cpp11::doubles seed_x,
                    cpp11::doubles seed_y, double steps);
int vora_remove_points_cpp(SEXP handle, cpp11::integers ids);
int vora_remove_segments_cpp(SEXP handle, cpp11::integers from, cpp11::integers to,
                             cpp11::integers ids);
int vora_step_cpp(SEXP handle, int steps);
SEXP vora_tables_cpp(SEXP handle, int which);

// The regions between constraints of the faces the tables show and of points.
SEXP vora_face_regions_cpp(SEXP handle, cpp11::doubles x, cpp11::doubles y, int probes);
// What the whole-mesh checker reads beyond the tables: every face with its
// domain mark, the hull constraints, the stored domain rule and criteria.
SEXP vora_engine_state_cpp(SEXP handle, int bounds);
// The smallest input feature inside the domain a run would refine, as
// c(distance, x, y, extent): with domain_mode NA the stored domain, and NA
// values when an engine lives (its run was measured when it was built).
SEXP vora_small_feature_cpp(SEXP handle, int domain_mode, cpp11::doubles seed_x,
                            cpp11::doubles seed_y);
