// The package's own routines beyond the twelve: reading a mesh through what
// is kept of its current state.
#pragma once

#include "cpp11/doubles.hpp"   // for cpp11::doubles
#include "cpp11/integers.hpp"  // for cpp11::integers
#include "cpp11/list.hpp"      // for cpp11::list

// The mesh's edit count, which changes with every call that may change it.
double vora_edits_cpp(SEXP handle);
// The triangle and weights of each point in the domain of rule `which`,
// narrowed by the row map `rows` (empty: every row).
SEXP vora_locate_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                     cpp11::doubles y);
// The weights of the points as the columns of a sparse matrix.
SEXP vora_basis_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                    cpp11::doubles y);
// The values of the vertex columns `values` at the points.
SEXP vora_interpolate_cpp(SEXP handle, int which, cpp11::integers rows, cpp11::doubles x,
                          cpp11::doubles y, cpp11::list values);
// The triangle neighbours of the domain, with the vertex adjacency when
// `vertices` is nonzero.
SEXP vora_neighbours_cpp(SEXP handle, int which, cpp11::integers rows, int vertices);
// The row map of the triangles of every face outside the regions `drop`.
SEXP vora_region_rows_cpp(SEXP handle, cpp11::integers drop);
// The shape measures of the triangles of the domain, rows as for the
// neighbours.
SEXP vora_quality_cpp(SEXP handle, int which, cpp11::integers rows);
// The quality summary of the domain (see domain_quality_summary()).
SEXP vora_quality_summary_cpp(SEXP handle, int which, cpp11::integers rows, double asked);
// The dual cells of the vertices of the domain in `crs`, rows as for the
// neighbours.
SEXP vora_dual_cpp(SEXP handle, int which, cpp11::integers rows, SEXP crs);
// The vertices lacking attribute values.
SEXP vora_lacking_cpp(SEXP handle);
// The sfc of triangles (a list of three vectors of corner rows) or edges
// (two) in `crs`.
SEXP vora_sf_features_cpp(cpp11::doubles x, cpp11::doubles y, cpp11::list corners,
                          SEXP crs);
