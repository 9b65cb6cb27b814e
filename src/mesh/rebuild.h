// Checking the triangulation after a failure, and rebuilding it from the records.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Whether the triangulation is a valid constrained Delaunay triangulation
// (CGAL's own validity test) whose finite faces all turn counterclockwise by
// the exact orientation predicate.
bool triangulation_is_sound(const Mesh& mesh);

// Replaces the triangulation by one built afresh from the mesh's records:
// every vertex that has an id keeps its id, position, origin and values, and
// every live input segment and hull constraint keeps its id and its path
// through the vertices recorded on it. Drops the refinement engine.
void rebuild_mesh(Mesh& mesh);
