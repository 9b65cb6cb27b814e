// Lawson's flips: restoring the constrained Delaunay property near some vertices.
#pragma once

#include "mesh/types.h"  // for Triangulation, Face_handle, Edge

#include <algorithm>
#include <cstddef>
#include <vector>

// Flips the unconstrained edges of the faces at the given vertices, and of
// the faces the flips make, that fail the in-circle test, until none does
// (Lawson's flips, which end). Where none fails, nothing changes.
// `before_flip(f, n)` is called for the two faces of an edge about to be
// flipped; `made(g)` once for each face a flip made, in the order they were
// made, after the last flip.
template <typename BeforeFlip, typename Made>
void lawson_flips(Triangulation& tr, const std::vector<Vertex_handle>& around,
                  BeforeFlip before_flip, Made made) {
  if (tr.dimension() < 2) return;  // no faces to flip
  std::vector<Edge> todo;
  for (const Vertex_handle v : around) {
    auto fc = tr.incident_faces(v), done = fc;
    do {
      for (int i = 0; i < 3; ++i) todo.emplace_back(fc, i);
    } while (++fc != done);
  }
  std::vector<Face_handle> flipped;
  // A bound that Lawson's flips never reach; it only guards the loop.
  std::size_t flips_left = 4 * tr.number_of_vertices() + 64;
  while (!todo.empty() && flips_left > 0) {
    Face_handle f = todo.back().first;
    const int i = todo.back().second;
    todo.pop_back();
    if (!tr.is_flipable(f, i)) continue;
    const Face_handle n = f->neighbor(i);
    before_flip(f, n);
    tr.flip(f, i);  // f and n now lie on either side of the new edge
    --flips_left;
    for (const Face_handle g : {f, n}) {
      if (std::find(flipped.begin(), flipped.end(), g) == flipped.end())
        flipped.push_back(g);
      for (int k = 0; k < 3; ++k) todo.emplace_back(g, k);
    }
  }
  for (const Face_handle g : flipped) made(g);
}
