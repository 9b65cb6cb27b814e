// Squared distances between points, in double as the criteria compute them.
#pragma once

#include "mesh/types.h"  // for Point

inline double sq_dist(const Point& a, const Point& b) {
  const double dx = a.x() - b.x(), dy = a.y() - b.y();
  return dx * dx + dy * dy;
}
