// Snapshots of the triangulation and attribute interpolation from them.
#pragma once

#include "mesh/mesh.h"  // for Mesh, CDT

#include <vector>

// The triangulation as it was before a change; the source of interpolation.
struct Snapshot {
  CDT copy;
  bool valid = false;
};

// Copies the triangulation into the snapshot when it has attributes and vertices.
void take_snapshot(const Mesh& mesh, Snapshot& snapshot);

// A new vertex that needs attribute values: its point and its attribute row.
struct Pending {
  Point p;
  std::size_t row;
};

// Writes interpolated values of every attribute for each pending point into
// its row of the attribute columns; values stay NA where no rule applies.
// The result of each point does not depend on the others or on their order.
void interpolate_attributes(Mesh& mesh, const Snapshot& snapshot,
                            const std::vector<Pending>& pending);
