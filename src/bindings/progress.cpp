// Turns the R layer's progress function into a callable for the refinement driver.
#include "bindings/progress.h"

#include "cpp11/protect.hpp"  // for cpp11::safe
#include "cpp11/sexp.hpp"     // for cpp11::sexp
#include "refine/r_call.h"    // for eval_protected

ProgressFn progress_of(SEXP handle) {
  SEXP fn = Rf_getAttrib(handle, Rf_install("vorabel_progress"));
  if (!Rf_isFunction(fn)) return {};
  return [fn](std::int64_t done, std::int64_t total) {
    cpp11::sexp d = cpp11::safe[Rf_ScalarReal](static_cast<double>(done));
    cpp11::sexp t = cpp11::safe[Rf_ScalarReal](static_cast<double>(total));
    cpp11::sexp call = cpp11::safe[Rf_lang3](fn, d, t);
    eval_protected(call);
  };
}
