// Bucketing of triangles by bounding box, and the point query.
#include "refine/region_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Finds the bounds that apply at a point by bucketing triangles in a regular grid. Triangles are
// gathered first; finish then derives the inward edge normals, sizes the grid, fills the bucket
// lists and notes which buckets have a single answer. Queries enter through at, which remembers
// its last point, and search goes to one bucket, measuring depths inside its triangles only when
// their bounds differ.
void RegionMap::add(const double* x, const double* y, Bounds bounds) {
  for (int k = 0; k < 3; ++k) {
    corner_.push_back(x[k]);
    corner_.push_back(y[k]);
  }
  bounds_.push_back(bounds);
}

void RegionMap::finish() {
  const std::size_t nt = bounds_.size();
  // Without triangles first_ stays empty, which search takes to mean that no point is bounded.
  if (nt == 0) return;
  edge_.assign(9 * nt, 0.0);
  for (std::size_t t = 0; t < nt; ++t) {
    const double* c = &corner_[6 * t];
    for (int k = 0; k < 3; ++k) {
      const double ax = c[2 * k], ay = c[2 * k + 1];
      // For k = 2 the indices wrap from 6 and 7 to 0 and 1, which closes the triangle.
      const double bx = c[(2 * k + 2) % 6], by = c[(2 * k + 3) % 6];
      const double len = std::hypot(bx - ax, by - ay);
      // A degenerate edge bounds nothing: 0 x + 0 y - (-inf).
      double* e = &edge_[9 * t + 3 * static_cast<std::size_t>(k)];
      if (len > 0) {
        // A quarter turn to the left points into a counterclockwise triangle. The edge from (0, 0)
        // to (2, 0) gets the normal (0, 1) and offset 0, so (1, 3) lies at distance 3.
        e[0] = -(by - ay) / len;
        e[1] = (bx - ax) / len;
        e[2] = e[0] * ax + e[1] * ay;
      } else {
        e[2] = -std::numeric_limits<double>::infinity();
      }
    }
  }
  double x1 = corner_[0], y1 = corner_[1];
  x0_ = x1;
  y0_ = y1;
  for (std::size_t k = 0; k < corner_.size(); k += 2) {
    x0_ = std::min(x0_, corner_[k]);
    x1 = std::max(x1, corner_[k]);
    y0_ = std::min(y0_, corner_[k + 1]);
    y1 = std::max(y1, corner_[k + 1]);
  }
  // About one triangle per bucket.
  const double span = std::max(x1 - x0_, y1 - y0_);
  const double cells = std::ceil(std::sqrt(static_cast<double>(nt)));
  // The longer side sets the step for both axes: 10 triangles over an 8 by 4 box give 4 cells, a
  // step of 2 and 5 by 3 buckets, the extra one taking points on the upper border. A box of no
  // size gets step 1 to keep the divisions defined.
  step_ = span > 0 ? span / cells : 1;
  nx_ = static_cast<std::int64_t>((x1 - x0_) / step_) + 1;
  ny_ = static_cast<std::int64_t>((y1 - y0_) / step_) + 1;
  auto cell = [&](double v, double lo, std::int64_t n) {
    return std::min(
        n - 1, std::max<std::int64_t>(0, static_cast<std::int64_t>((v - lo) / step_)));
  };
  // Two passes over the triangles' boxes: count, then fill.
  first_.assign(static_cast<std::size_t>(nx_ * ny_ + 1), 0);
  // Counts are stored one slot late, so the running sum turns them into starts: counts 2, 0, 3
  // become 0, 2, 2, 5, and bucket b ends where b + 1 begins.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::int32_t> fill;
    if (pass == 1) {
      for (std::size_t b = 1; b < first_.size(); ++b) first_[b] += first_[b - 1];
      member_.assign(static_cast<std::size_t>(first_.back()), 0);
      // A copy of the starts serves as write cursors, so first_ itself stays intact.
      fill.assign(first_.begin(), first_.end() - 1);
    }
    for (std::size_t t = 0; t < nt; ++t) {
      const double* c = &corner_[6 * t];
      const std::int64_t i0 = cell(std::min({c[0], c[2], c[4]}), x0_, nx_);
      const std::int64_t i1 = cell(std::max({c[0], c[2], c[4]}), x0_, nx_);
      const std::int64_t j0 = cell(std::min({c[1], c[3], c[5]}), y0_, ny_);
      const std::int64_t j1 = cell(std::max({c[1], c[3], c[5]}), y0_, ny_);
      for (std::int64_t j = j0; j <= j1; ++j) {
        for (std::int64_t i = i0; i <= i1; ++i) {
          const std::size_t b = static_cast<std::size_t>(j * nx_ + i);
          if (pass == 0) {
            ++first_[b + 1];
          } else {
            member_[static_cast<std::size_t>(fill[b]++)] = static_cast<std::int32_t>(t);
          }
        }
      }
    }
  }
  uniform_.assign(first_.size() - 1, -1);
  for (std::size_t b = 0; b + 1 < first_.size(); ++b) {
    if (first_[b] == first_[b + 1]) continue;
    const std::int32_t t0 = member_[static_cast<std::size_t>(first_[b])];
    const Bounds& u = bounds_[static_cast<std::size_t>(t0)];
    bool same = true;
    for (std::int32_t q = first_[b] + 1; q < first_[b + 1] && same; ++q) {
      const Bounds& o =
          bounds_[static_cast<std::size_t>(member_[static_cast<std::size_t>(q)])];
      // Infinite bounds compare equal, so a bucket of unbounded triangles is uniform too.
      same = o.max_area == u.max_area && o.max_edge_sq == u.max_edge_sq;
    }
    if (same) uniform_[b] = t0;
  }
}

RegionMap::Bounds RegionMap::at(double x, double y) const {
  if (has_last_ && x == last_x_ && y == last_y_) return last_;
  last_ = search(x, y);
  last_x_ = x;
  last_y_ = y;
  has_last_ = true;
  return last_;
}

RegionMap::Bounds RegionMap::search(double x, double y) const {
  const double inf = std::numeric_limits<double>::infinity();
  // The comparisons are negated so that NaN is turned away as well, before the casts below. One
  // step of slack is allowed below the box, and the maximum with 0 folds it into the first bucket.
  if (first_.empty() || !(x >= x0_ - step_) || !(y >= y0_ - step_))
    return Bounds{inf, inf};
  const auto i = static_cast<std::int64_t>(std::max(0.0, (x - x0_) / step_));
  const auto j = static_cast<std::int64_t>(std::max(0.0, (y - y0_) / step_));
  // One index past the last bucket is still accepted, and the minimum below folds it back into the
  // grid.
  if (i >= nx_ + 1 || j >= ny_ + 1) return Bounds{inf, inf};
  const std::size_t b =
      static_cast<std::size_t>(std::min(j, ny_ - 1) * nx_ + std::min(i, nx_ - 1));
  if (uniform_[b] >= 0) return bounds_[static_cast<std::size_t>(uniform_[b])];
  // The triangle that holds the point (the first found: they do not
  // overlap), or for a point that rounding put a hair outside every
  // triangle, the nearest.
  std::int32_t best = -1;
  double best_depth = -inf;
  for (std::int32_t q = first_[b]; q < first_[b + 1]; ++q) {
    const std::int32_t t = member_[static_cast<std::size_t>(q)];
    const double* e = &edge_[9 * static_cast<std::size_t>(t)];
    // The signed distance to the nearest edge line, inside positive.
    const double depth = std::min({e[0] * x + e[1] * y - e[2], e[3] * x + e[4] * y - e[5],
                                   e[6] * x + e[7] * y - e[8]});
    if (depth > best_depth) {
      best = t;
      best_depth = depth;
      // A positive depth is strictly inside, so the scan can stop; a point on an edge has depth 0
      // and the scan goes on.
      if (depth > 0) break;
    }
  }
  if (best < 0) return Bounds{inf, inf};
  return bounds_[static_cast<std::size_t>(best)];
}
