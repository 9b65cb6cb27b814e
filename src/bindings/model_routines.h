// The implementation functions of the package's own routines, registered
// after the twelve of the mesh library, with native argument types.
#pragma once

#include "cpp11/doubles.hpp"   // for cpp11::doubles
#include "cpp11/integers.hpp"  // for cpp11::integers
#include "cpp11/sexp.hpp"      // for cpp11::sexp

SEXP vora_merge_points_cpp(cpp11::doubles x, cpp11::doubles y, double cutoff);
SEXP vora_fem_cpp(cpp11::doubles x, cpp11::doubles y, cpp11::integers v0,
                  cpp11::integers v1, cpp11::integers v2, int order);

// vora_refine_cpp with a bound on the longest edge and bounds by region:
// region i holds the point (region_x[i], region_y[i]) and has the area bound
// region_area[i] and the edge bound region_edge[i] (not positive: none).
int vora_refine_sized_cpp(SEXP handle, double min_angle, double max_area, double min_edge,
                          SEXP size_fn, cpp11::doubles grid_x, cpp11::doubles grid_y,
                          cpp11::doubles grid_z, int domain_mode, cpp11::doubles seed_x,
                          cpp11::doubles seed_y, double steps, double max_edge,
                          cpp11::doubles region_x, cpp11::doubles region_y,
                          cpp11::doubles region_area, cpp11::doubles region_edge,
                          int keep_segments, cpp11::integers kept_segments);

// Makes the mesh conforming Delaunay, or conforming Gabriel with `gabriel`;
// returns the number of vertices inserted.
int vora_conform_cpp(SEXP handle, bool gabriel);

// Smooths the free Steiner vertices; returns list(moves, vertices, sweeps).
SEXP vora_smooth_cpp(SEXP handle, bool odt, int sweeps, double seconds);
