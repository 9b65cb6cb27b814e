// Merging of input points that lie closer together than a distance.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// For each of the n points, the 0-based index of the point it is merged into.
// Points are taken in input order: a point is kept when no point kept before
// it lies closer than `cutoff`, and is otherwise merged into the nearest such
// kept point (the earlier one of two at the same distance). Kept points map to
// themselves and lie at least `cutoff` apart. Points with a coordinate that is
// not finite are always kept. A cutoff that is not positive keeps every point.
std::vector<std::int32_t> merge_close_points(const double* x, const double* y,
                                             std::size_t n, double cutoff);
