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

SEXP _vorabel_vora_fem_cpp(SEXP x, SEXP y, SEXP v0, SEXP v1, SEXP v2, SEXP order) {
  BEGIN_CPP11
  const int k = cpp11::as_cpp<int>(order);
  cpp11::integers c2(v2);
  cpp11::integers c1(v1);
  cpp11::integers c0(v0);
  cpp11::doubles yv(y);
  cpp11::doubles xv(x);
  return vora_fem_cpp(xv, yv, c0, c1, c2, k);
  END_CPP11
}

}  // extern "C"
