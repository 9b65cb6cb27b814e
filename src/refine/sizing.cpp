// Area bounds: the smallest of the global bound, the grid value and the size function.
#include "refine/sizing.h"

#include "refine/region_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The value of the nearest grid node, NaN when the point falls off the grid.
double grid_value(const Sizing& s, double x, double y) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::size_t nx = s.grid_x.size(), ny = s.grid_y.size();
  if (nx == 0 || ny == 0) return nan;
  // The spacing comes from the first and last nodes, so the nodes count as evenly spaced; a lone
  // node gets a spacing of 1.
  const double dx = nx == 1 ? 1.0 : (s.grid_x[nx - 1] - s.grid_x[0]) / (nx - 1);
  const double dy = ny == 1 ? 1.0 : (s.grid_y[ny - 1] - s.grid_y[0]) / (ny - 1);
  // Adding a half before the floor picks the nearest node: with nodes at 0, 10, 20, x = 16 gives
  // floor(2.1) = 2, and x = -6 gives -1, off the grid.
  const double fi = std::floor((x - s.grid_x[0]) / dx + 0.5);
  const double fj = std::floor((y - s.grid_y[0]) / dy + 0.5);
  // The range is tested on doubles, so neither NaN nor a huge value reaches the cast to an index.
  if (std::isnan(fi) || std::isnan(fj) || fi < 0 || fj < 0 ||
      fi >= static_cast<double>(nx) || fj >= static_cast<double>(ny)) {
    return nan;
  }
  // Values run along x first: with 3 columns, column 2 of row 1 is value 5.
  const double index = fj * static_cast<double>(nx) + fi;
  if (index >= static_cast<double>(s.grid_z.size())) return nan;
  return s.grid_z[static_cast<std::size_t>(index)];
}

}  // namespace

bool has_size_bound(const Sizing& s) {
  // A grid, function or map counts by its presence alone, even if its values turn out to bound
  // nothing.
  return s.max_area > 0 || !s.grid_z.empty() || s.has_fn || s.max_edge_sq > 0 ||
         s.region_map != nullptr;
}

double edge_bound_sq_at(const Sizing& s, double x, double y) {
  double t = s.max_edge_sq > 0 ? s.max_edge_sq : std::numeric_limits<double>::infinity();
  if (s.region_map) t = std::min(t, s.region_map->at(x, y).max_edge_sq);
  return t;
}

double area_bound_at(const Sizing& s, double x, double y) {
  double t = s.max_area > 0 ? s.max_area : std::numeric_limits<double>::infinity();
  if (!s.grid_z.empty()) {
    const double v = grid_value(s, x, y);
    // A NaN, zero or negative value sets no bound, so the other sources still decide.
    if (!std::isnan(v) && v > 0) t = std::min(t, v);
  }
  if (s.region_map) t = std::min(t, s.region_map->at(x, y).max_area);
  if (s.has_fn) {
    const double v = (*s.fn)(x, y);
    if (!std::isnan(v) && v > 0) t = std::min(t, v);
  }
  return t;
}

// Holds a plain pointer, so the size function must outlive the scope.
SizingCallScope::SizingCallScope(Sizing& sizing)
    : fn_(sizing.has_fn ? sizing.fn.get() : nullptr) {
  if (fn_ != nullptr) fn_->begin_run();
}

// Also runs while an exception unwinds, so a failed run still gets its end_run.
SizingCallScope::~SizingCallScope() {
  if (fn_ != nullptr) fn_->end_run();
}
