// Refinement runs: at once with new criteria, or in budgeted steps.
#pragma once

#include "mesh/mesh.h"  // for Mesh

#include <cstdint>
#include <vector>

// Consecutive insertions that add no vertex before a run counts as stalled.
constexpr int STALL_LIMIT = 1001;

// The arguments of a refinement request.
struct RefineRequest {
  double min_angle;
  double max_area;
  double min_edge;
  SEXP size_fn;
  std::vector<double> grid_x, grid_y, grid_z;
  std::int32_t domain_mode;
  const double* seed_x;
  const double* seed_y;
  std::size_t n_seeds;
  double steps;
};

// Stores the criteria and runs; returns the number of inserted vertices.
std::int32_t refine(Mesh& mesh, RefineRequest request);

// Runs again with the stored criteria; returns the number of inserted vertices.
std::int32_t step(Mesh& mesh, std::int32_t budget);

// Runs the engine for at most `budget` insertions (negative: no limit).
std::int32_t run_refinement(Mesh& mesh, std::int32_t budget);

// Constrains every convex-hull edge that no hull constraint covers yet.
void close_hull(Mesh& mesh);
