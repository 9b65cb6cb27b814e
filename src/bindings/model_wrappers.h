// The package's own .Call entry points, registered after the twelve.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

extern "C" {
SEXP _vorabel_vora_merge_points_cpp(SEXP x, SEXP y, SEXP cutoff);
SEXP _vorabel_vora_fem_cpp(SEXP x, SEXP y, SEXP v0, SEXP v1, SEXP v2, SEXP order);
}
