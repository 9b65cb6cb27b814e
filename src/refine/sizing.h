// The local area bound from the global bound, the sizing grid and the R function.
#pragma once

#include "mesh/sizing.h"  // for Sizing

// The area bound at (x, y); +infinity when no source bounds it.
// Calls the R sizing function when there is one; its errors propagate.
double area_bound_at(const Sizing& sizing, double x, double y);

// Whether the record bounds any area at all.
bool has_size_bound(const Sizing& sizing);

// One call `fn(x, y)` of the R sizing function, built once and evaluated for
// every face: the two argument scalars are refilled in place, and rebuilt only
// when the function kept a reference to them (or to the call itself).
class SizingCall {
 public:
  explicit SizingCall(SEXP fn);
  ~SizingCall();
  SizingCall(const SizingCall&) = delete;
  SizingCall& operator=(const SizingCall&) = delete;

  // The function's result at (x, y) as a double; "Expected single double
  // value" when it is not one number. R errors leave as cpp11::unwind_exception.
  double operator()(double x, double y);

 private:
  void build();
  SEXP fn_;
  SEXP call_ = R_NilValue;
  SEXP keep_ = R_NilValue;  // preserve-list token of call_
};

// Gives a Sizing record one SizingCall for the length of a refinement run.
class SizingCallScope {
 public:
  explicit SizingCallScope(Sizing& sizing);
  ~SizingCallScope();
  SizingCallScope(const SizingCallScope&) = delete;
  SizingCallScope& operator=(const SizingCallScope&) = delete;

 private:
  Sizing& sizing_;
  SizingCall* outer_;
  SizingCall* own_ = nullptr;
};
