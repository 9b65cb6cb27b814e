// The smallest feature of the domain a run is about to refine, for the code
// outside the core, which names the mesh by reference only.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstddef>
#include <cstdint>

// For a run about to start: the smallest feature of the domain given by
// `domain_mode` and the seeds (n points); with `domain_mode` null, of the
// stored domain, and nothing (NaN) when an engine lives, whose run was
// measured when it was built. Writes distance, x, y and extent to `out`.
void small_feature_of_run(Mesh& mesh, const std::int32_t* domain_mode,
                          const double* seed_x, const double* seed_y, std::size_t n,
                          double out[4]);
