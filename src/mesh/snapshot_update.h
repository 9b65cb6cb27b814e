// A snapshot carried from one refinement run to the next and brought up to date.
#pragma once

#include "mesh/interpolate.h"  // for Mesh, Snapshot

#include <cstdint>
#include <vector>

// The faces around the given vertices, each once: under the first of its
// vertices in `movers` order by id. `moved` is indexed by vertex id (the
// infinite vertex has id 0) and is true for the vertices in `movers`.
std::vector<Face_handle> faces_around(const Triangulation& cdt,
                                      const std::vector<Vertex_handle>& movers,
                                      const std::vector<unsigned char>& moved);

// A snapshot kept between two runs of one refinement engine, with its
// vertices by id.
struct CarriedSnapshot {
  Snapshot snapshot;
  std::vector<CDT::Vertex_handle> by_id;  // slot id; 0 the infinite vertex
  // The copy of each face of the mesh, by the mesh face's time stamp.
  std::vector<CDT::Face_handle> twin;
};

// Starts carrying a valid snapshot, freshly taken when the mesh had `slots`
// id slots; false, with nothing carried, when some vertex lacked an id then.
bool start_carrying(CarriedSnapshot& carried, Snapshot& snapshot, std::size_t slots);

// Makes the carried snapshot a copy of the mesh as it is now, when the mesh
// changed since by the insertion of the vertices of the id slots from
// first_new on and by faces changed around the vertices in `split`, and by
// nothing else. The copy equals one that take_snapshot would make: same
// vertices in the same order, same faces with the same vertex order and
// neighbours, same face of every vertex. Costs time in proportion to the
// faces changed. False when the change is not of that kind; the carried
// snapshot is then unusable.
bool update_carried(CarriedSnapshot& carried, const Mesh& mesh, std::size_t first_new,
                    const std::vector<Vertex_handle>& split);
