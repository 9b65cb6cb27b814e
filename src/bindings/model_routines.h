// The implementation functions of the package's own routines, registered
// after the twelve of the mesh library, with native argument types.
#pragma once

#include "cpp11/doubles.hpp"  // for cpp11::doubles
#include "cpp11/sexp.hpp"     // for cpp11::sexp

SEXP vora_merge_points_cpp(cpp11::doubles x, cpp11::doubles y, double cutoff);
