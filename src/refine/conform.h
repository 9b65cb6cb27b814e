// Conforming meshes: constrained edges split until the triangulation is
// Delaunay (or every constrained edge Gabriel) without regard to constraints.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>

// Splits constrained edges (CGAL's conformer, with its clusters for edges
// that meet at small angles) until every edge is locally Delaunay, or with
// `gabriel` until no vertex lies in the diametral circle of a constrained
// edge. The new vertices get ids of origin steiner and values interpolated
// from the mesh before the call. Returns their number.
std::int32_t conform(Mesh& mesh, bool gabriel);
