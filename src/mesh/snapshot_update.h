// A snapshot carried from one refinement run to the next and brought up to date.
#pragma once

#include "mesh/interpolate.h"  // for Mesh, Snapshot

#include <cstdint>
#include <vector>

// What a run of a refinement engine changed: it inserted the vertices of the
// id slots from `first_new` on and split constrained edges at the vertices
// `split`, and changed only the faces around them.
struct RunChanges {
  std::size_t first_new = 0;
  // The inserted vertices and those split at (in that order, unlike `split`),
  // and whether every id slot from first_new on holds a vertex.
  std::vector<Vertex_handle> movers;
  bool complete = true;
  // Indexed by vertex id (the infinite vertex has id 0): true for the movers.
  std::vector<unsigned char> moved;
  // The faces around the movers, each once: under the first of its vertices
  // in `movers` order by id.
  std::vector<Face_handle> faces;

  bool changed(Face_handle f) const {
    return moved[f->vertex(0)->info().id] || moved[f->vertex(1)->info().id] ||
           moved[f->vertex(2)->info().id];
  }
};

// The changes of a run that ends now, every vertex having its id.
RunChanges run_changes(const Mesh& mesh, std::size_t first_new,
                       const std::vector<Vertex_handle>& split);

// A snapshot kept between two runs of one refinement engine, with its
// vertices by id.
struct CarriedSnapshot {
  Snapshot snapshot;  // with the copies of the vertices and faces
};

// Starts carrying a valid snapshot, freshly taken when the mesh had `slots`
// id slots; false, with nothing carried, when some vertex lacked an id then.
bool start_carrying(CarriedSnapshot& carried, Snapshot& snapshot, std::size_t slots);

// Makes the carried snapshot a copy of the mesh as it is now, when the mesh
// changed since by `changes` and by nothing else. The copy equals one that take_snapshot
// would make: same vertices in the same order, same faces with the same vertex order and
// neighbours, same face of every vertex. Costs time in proportion to the
// faces changed. False when the change is not of that kind; the carried
// snapshot is then unusable.
bool update_carried(CarriedSnapshot& carried, const Mesh& mesh,
                    const RunChanges& changes);
