// Restoring the constrained Delaunay property around a vertex the engine split at.
#pragma once

#include "mesh/lawson.h"  // for lawson_flips

#include <vector>

// Lawson's flips around v, in the engine. The edge level builds the star of a
// split point over a zone that need not be the point's exact conflict zone: a
// rounded midpoint lies a hair off the edge it splits, and a spoke of its star
// or an edge beside it can be left failing the in-circle test. Each flipped
// pair of faces leaves the face level's queue first (both queues order faces
// by their vertices); `changed` is called once for each face a flip made, to
// examine it again.
template <typename Level, typename Changed>
void restore_delaunay_at(Triangulation& tr, Level& faces, Vertex_handle v,
                         Changed changed) {
  lawson_flips(
      tr, std::vector<Vertex_handle>{v},
      [&faces](Face_handle f, Face_handle n) {
        faces.remove_bad_face(f);
        faces.remove_bad_face(n);
      },
      changed);
}
