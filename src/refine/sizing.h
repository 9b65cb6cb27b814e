// The local area bound from the global bound, the sizing grid and the R function.
#pragma once

#include "mesh/sizing.h"  // for Sizing

// The area bound at (x, y); +infinity when no source bounds it.
// Calls the R sizing function when there is one; its errors propagate.
double area_bound_at(const Sizing& sizing, double x, double y);

// Whether the record bounds any area at all.
bool has_size_bound(const Sizing& sizing);
