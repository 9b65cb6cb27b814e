// The package's own .Call entry points, registered after the twelve.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

extern "C" {
SEXP _vorabel_vora_merge_points_cpp(SEXP x, SEXP y, SEXP cutoff);
}
