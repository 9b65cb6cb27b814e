// Smoothing: free Steiner vertices moved to better places in their stars.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>

struct SmoothResult {
  std::int32_t moves;     // vertex moves made, over all sweeps
  std::int32_t vertices;  // distinct vertices moved
  std::int32_t sweeps;    // sweeps over the free vertices made
};

// Moves the free vertices (origin steiner, on no constrained edge, every
// face around them finite and in the domain of the last refinement) to the
// centroid of their Voronoi cell (Lloyd) or to the area-weighted mean of the
// circumcenters of their faces (`odt`, optimal Delaunay triangulation), each
// only where the new place lies strictly inside the polygon of its
// neighbours, so that no constraint and no other vertex moves. At most
// `sweeps` sweeps, and none begun after `seconds`. Moved vertices keep their
// ids and get values interpolated from the mesh before the call.
SmoothResult smooth(Mesh& mesh, bool odt, std::int32_t sweeps, double seconds);
