// The region bounds of a refinement, laid over the faces when its engine is built.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Builds the mesh's sizing region map from its region bounds: each bound
// applies to the region (the faces between constraints) that holds its
// point, the smallest bound of several in one region. Drops the map when no
// region is bounded. The face labels must be current.
void build_region_map(Mesh& mesh);
