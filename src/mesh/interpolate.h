// Snapshots of the triangulation and attribute interpolation from them.
#pragma once

#include "mesh/mesh.h"  // for Mesh, CDT

#include <vector>

// The triangulation as it was before a change; the source of interpolation.
struct Snapshot {
  // Out of line for the reason given at Triangulation's constructor.
  Snapshot();
  ~Snapshot();

  CDT copy;
  bool valid = false;
  // The copies of the mesh's vertices by id (index 0 the infinite vertex)
  // where the snapshot knows them; empty when not.
  std::vector<CDT::Vertex_handle> by_id;
  // The copy of each face of the mesh by the mesh face's time stamp, where
  // the snapshot keeps them (one carried from run to run); empty when not.
  std::vector<CDT::Face_handle> twin;
  // Whether the copy's faces carry the time stamps of the faces they copy, as
  // a copy of the whole triangulation does; a carried snapshot's new faces
  // do not.
  bool stamps_of_mesh = false;
};

// Copies the triangulation into the snapshot when it has attributes and vertices.
void take_snapshot(const Mesh& mesh, Snapshot& snapshot);

// A new vertex that needs attribute values: its point and its attribute row.
struct Pending {
  Point p;
  std::size_t row;
  // A face of the snapshot near p to start its location from; null: the
  // face located last.
  CDT::Face_handle near;
};

// Writes interpolated values of every attribute for each pending point into
// its row of the attribute columns; values stay NA where no rule applies.
// The result of each point does not depend on the others or on their order.
void interpolate_attributes(Mesh& mesh, const Snapshot& snapshot,
                            const std::vector<Pending>& pending);
