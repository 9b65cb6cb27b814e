// Entry points of the package's own routines: convert last to first, call, convert back.
#include "cpp11/as.hpp"            // for cpp11::as_cpp, cpp11::as_sexp
#include "cpp11/declarations.hpp"  // for BEGIN_CPP11, END_CPP11

#include "bindings/model_routines.h"
#include "bindings/model_wrappers.h"

extern "C" {

SEXP _vorabel_vora_merge_points_cpp(SEXP x, SEXP y, SEXP cutoff) {
  BEGIN_CPP11
  const double c = cpp11::as_cpp<double>(cutoff);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_merge_points_cpp(xv, yv, c);
  END_CPP11
}

}  // extern "C"
