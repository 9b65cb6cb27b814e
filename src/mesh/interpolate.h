// Snapshots of the triangulation and attribute interpolation from them.
#pragma once

#include "mesh/mesh.h"  // for Mesh, CDT_base

#include <vector>

// The triangulation as it was before a change; the source of interpolation.
struct Snapshot {
  CDT_base copy;
  bool valid = false;
};

// Copies the triangulation into the snapshot when it has attributes and vertices.
void take_snapshot(const Mesh& mesh, Snapshot& snapshot);

// Writes interpolated values of every attribute for the point p into row `row`
// of the attribute columns; values stay NA when no rule applies.
void interpolate_attributes(Mesh& mesh, const Snapshot& snapshot, const Point& p,
                            std::size_t row);
