// Refinement runs: at once with new criteria, or in budgeted steps.
#pragma once

#include "mesh/mesh_ref.h"    // for Mesh
#include "mesh/sizing.h"      // for SizeFunction, RegionBound
#include "refine/progress.h"  // for ProgressFn

#include <cstdint>
#include <memory>
#include <vector>

// Consecutive insertions that add no vertex before a run counts as stalled.
constexpr int STALL_LIMIT = 1001;

// The arguments of a refinement request.
struct RefineRequest {
  double min_angle;
  double max_area;
  double min_edge;
  std::unique_ptr<SizeFunction> size_fn;  // null: none
  std::vector<double> grid_x, grid_y, grid_z;
  std::int32_t domain_mode;
  const double* seed_x;
  const double* seed_y;
  std::size_t n_seeds;
  double steps;
  ProgressFn progress;                    // empty: no progress reports
  double max_edge = 0;                    // longest edge of a face; 0 or less: none
  std::vector<RegionBound> regions = {};  // bounds of the regions holding their points
  std::int32_t keep_segments = 0;         // constrained edges kept whole (KeepSegments)
  std::vector<std::int32_t> kept_segments = {};  // the input segments, when listed
};

// Stores the criteria and runs; returns the number of inserted vertices.
std::int32_t refine(Mesh& mesh, RefineRequest request);

// Runs again with the stored criteria; returns the number of inserted vertices.
std::int32_t step(Mesh& mesh, std::int32_t budget, const ProgressFn& progress = {});

// Runs the engine for at most `budget` insertions (negative: no limit),
// reporting progress while it runs when `progress` is set.
std::int32_t run_refinement(Mesh& mesh, std::int32_t budget,
                            const ProgressFn& progress = {});
