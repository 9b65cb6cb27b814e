// Calls into R from native code under the package's own unwind protection.
#pragma once

#include "cpp11/protect.hpp"  // for cpp11::unwind_exception, SEXP
#include "mesh/errors.h"      // for CallbackFailure

#include <type_traits>

namespace {

// cpp11's header defines its preserve list, unused, in every file that
// includes it.
[[maybe_unused]] const auto& preserve_list = cpp11::preserved;

}  // namespace

// An R error, interrupt or other R jump out of a protected call, on its way
// to the routine's wrapper, which resumes it unchanged. The core sees it as
// a callback's failure.
struct RUnwind : cpp11::unwind_exception, CallbackFailure {
  using cpp11::unwind_exception::unwind_exception;
};

// Runs fn(data) inside R's unwind protection. An R jump out of it leaves as
// RUnwind, so that every native frame on the way unwinds normally. Safe at
// any nesting depth: each call in flight uses its own continuation token, so
// R code called from here may run another protected call (a sizing function
// that refines another mesh).
SEXP protected_r_call(SEXP (*fn)(void*), void* data);

// protected_r_call of a callable that takes nothing and returns an R value.
// Nothing in it may need destruction: an R jump leaves it without unwinding.
template <typename Body>
SEXP protected_r_call(Body&& body) {
  using B = std::remove_reference_t<Body>;
  return protected_r_call([](void* data) { return (*static_cast<B*>(data))(); }, &body);
}

// The call fn(a, b) with two new double scalars, unprotected. It allocates:
// make it only inside a protected call.
SEXP call_with_doubles(SEXP fn, double a, double b);

// Evaluates a call in R's global environment under protected_r_call.
SEXP eval_protected(SEXP call);

// Asks R whether the user has interrupted; an interrupt leaves as RUnwind.
// The interrupt check that the routines install for refinement.
void check_r_interrupt();
