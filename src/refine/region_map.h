// The region bounds of points: a grid over the triangles of the bounded regions.
#pragma once

#include <cstdint>
#include <vector>

// Triangles that cover the domain, each with the area bound and squared edge
// bound of its region (infinite for regions without one), found by the point
// through a regular grid of buckets.
class RegionMap {
 public:
  struct Bounds {
    double max_area;     // +infinity when none
    double max_edge_sq;  // +infinity when none
  };

  // Adds the triangle (x0, y0), (x1, y1), (x2, y2), counterclockwise.
  void add(const double* x, const double* y, Bounds bounds);
  // Builds the buckets; called once, after the last add.
  void finish();
  // The bounds of the triangle that holds (x, y), or of the nearest one in its
  // bucket for a point that rounding put just outside; both infinite for a
  // point in no bucket.
  // The last point asked for is answered again without a search: a face's
  // area and edge bounds are asked for at its centroid one after the other.
  Bounds at(double x, double y) const;

 private:
  std::vector<double> corner_;  // 6 per triangle: x0 y0 x1 y1 x2 y2
  // 9 per triangle, 3 per edge: the unit normal into the triangle (nx, ny)
  // and its offset c, so that nx x + ny y - c is the signed distance to the
  // edge's line, positive inside.
  std::vector<double> edge_;
  std::vector<Bounds> bounds_;
  double x0_ = 0, y0_ = 0, step_ = 1;
  std::int64_t nx_ = 0, ny_ = 0;
  std::vector<std::int32_t> first_, member_;  // bucket b: member_[first_[b]..first_[b+1])
  // Per bucket, a member whose bounds all its members share, -1 when they
  // differ or it has none: the answer for any point in it, without a search.
  std::vector<std::int32_t> uniform_;
  mutable double last_x_ = 0, last_y_ = 0;
  mutable Bounds last_{0, 0};
  mutable bool has_last_ = false;
  Bounds search(double x, double y) const;
};
