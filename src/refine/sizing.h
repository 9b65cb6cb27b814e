// The local area bound from the global bound, the sizing grid and the size function.
#pragma once

#include "mesh/sizing.h"  // for Sizing

// The area bound at (x, y); +infinity when no source bounds it.
// Calls the size function when there is one; its failures propagate.
double area_bound_at(const Sizing& sizing, double x, double y);

// The squared bound on the longest edge of a face whose centroid is (x, y):
// the global one and the region's; +infinity when neither bounds it.
double edge_bound_sq_at(const Sizing& sizing, double x, double y);

// Whether the record bounds any area or edge at all.
bool has_size_bound(const Sizing& sizing);

// Brackets a refinement run for the record's size function, if any, so that
// the function prepares one call for all the evaluations of the run.
class SizingCallScope {
 public:
  explicit SizingCallScope(Sizing& sizing);
  ~SizingCallScope();
  SizingCallScope(const SizingCallScope&) = delete;
  SizingCallScope& operator=(const SizingCallScope&) = delete;

 private:
  SizeFunction* fn_;
};
