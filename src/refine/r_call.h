// Calls into R from native code under the package's own unwind protection.
#pragma once

#include "cpp11/R.hpp"  // for SEXP

// Runs fn(data) inside R's unwind protection. An R error, an interrupt or any
// other R jump out of it leaves as cpp11::unwind_exception, so that every
// native frame on the way unwinds normally; the routine's wrapper then resumes
// the jump unchanged. Safe at any nesting depth: each call in flight uses its
// own continuation token, so R code called from here may run another
// protected call (a sizing function that refines another mesh).
SEXP protected_r_call(SEXP (*fn)(void*), void* data);

// Evaluates a call in R's global environment under protected_r_call.
SEXP eval_protected(SEXP call);

// Counts a unit of refinement work (a face measured, a point inserted) and,
// every POLL_EVERY units, asks R whether the user has interrupted; an
// interrupt leaves as cpp11::unwind_exception.
void poll_interrupt();

// Units of work between two interrupt checks: a few milliseconds of refinement.
constexpr unsigned POLL_EVERY = 4096;
