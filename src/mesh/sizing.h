// The area-bound field of refinement: global bound, regular grid, user function.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// An area bound given as a function of the point, supplied by the code that
// calls the core (the R layer's sizing function). Its failures leave as
// exceptions.
class SizeFunction {
 public:
  virtual ~SizeFunction() = default;
  // The function's value at (x, y).
  virtual double operator()(double x, double y) = 0;
  // Brackets each refinement run that evaluates the function, so that what
  // every evaluation of one run shares is prepared once. Runs may nest.
  virtual void begin_run() {}
  virtual void end_run() {}
};

class RegionMap;
class KeptEdges;

// A bound for the region (the faces between constraints) that holds a point.
struct RegionBound {
  double x, y;
  double max_area;     // not greater than 0 (or NaN): none
  double max_edge_sq;  // squared longest edge; not greater than 0 (or NaN): none
};

// Shared by the mesh's criteria and every refinement engine built from them.
struct Sizing {
  double max_area = -1.0;  // a value not greater than 0 (or NaN) means none
  std::vector<double> grid_x;
  std::vector<double> grid_y;
  std::vector<double> grid_z;  // x varies fastest: grid_z[j * nx + i]
  bool has_fn = false;
  std::unique_ptr<SizeFunction> fn;  // set exactly when has_fn
  double max_edge_sq = -1.0;         // squared longest edge; not greater than 0: none
  std::vector<RegionBound> region_bounds;
  // The faces of the bounded regions as the engine found them when it was
  // built, which refinement splits but never moves across a constraint: a
  // face's region is that of its centroid there. Null when no region is bounded.
  std::shared_ptr<const RegionMap> region_map;
  // The constrained edges refinement keeps whole (a KeepSegments value), the
  // input segments meant when they are listed, and the edges found when the
  // engine was built (null when none is kept).
  std::int32_t keep_segments = 0;
  std::vector<std::int32_t> kept_segments;
  std::shared_ptr<const KeptEdges> kept_edges;

  Sizing() = default;
  Sizing(const Sizing&) = delete;
  Sizing& operator=(const Sizing&) = delete;

  // Stores the function for the life of this record.
  void set_function(std::unique_ptr<SizeFunction> f) {
    fn = std::move(f);
    has_fn = fn != nullptr;
  }
};
