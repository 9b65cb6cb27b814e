// Turns the R layer's progress function into a callable for the refinement driver.
#include "bindings/progress.h"

#include "cpp11/protect.hpp"  // for cpp11::safe

#include "bindings/r_call.h"  // for protected_r_call, call_with_doubles

ProgressFn progress_of(SEXP handle) {
  SEXP fn = Rf_getAttrib(handle, cpp11::safe[Rf_install]("vorabel_progress"));
  if (!Rf_isFunction(fn)) return {};
  return [fn](std::int64_t done, std::int64_t queued) {
    protected_r_call([&] {
      SEXP call = PROTECT(
          call_with_doubles(fn, static_cast<double>(done), static_cast<double>(queued)));
      Rf_eval(call, R_GlobalEnv);
      UNPROTECT(1);
      return R_NilValue;
    });
  };
}
