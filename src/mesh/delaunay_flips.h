// Lawson's flips around a vertex: restores the constrained Delaunay property
// where a vertex was placed beside, not on, the edge it splits.
#pragma once

#include "mesh/types.h"  // for Triangulation, Vertex_handle, Face_handle

#include <algorithm>
#include <utility>
#include <vector>

// Flips every unconstrained edge of the faces around v that is not Delaunay,
// and every edge of the flipped quadrilaterals in turn, until none is left.
// The edges are held by their ends, so a flip that reuses a face does not
// redirect a waiting edge. `before_flip(f, n)` is called with the two faces
// of each edge before it is flipped. Returns the ends of the new diagonals,
// each once, in the order they arose: every face a flip changed is incident
// to one of them. Flips neither add nor free faces. With exact predicates
// each flip lowers the lifted surface, so the loop ends.
template <typename BeforeFlip>
std::vector<Vertex_handle> flip_to_delaunay(Triangulation& tr, Vertex_handle v,
                                            BeforeFlip before_flip) {
  std::vector<Vertex_handle> moved;
  if (tr.dimension() < 2) return moved;
  std::vector<std::pair<Vertex_handle, Vertex_handle>> edges;
  auto fc = tr.incident_faces(v), done = fc;
  // An edge at the infinite vertex is never flipped, and finding it again
  // would walk around the whole hull: such edges are not collected. The
  // edges the flips add have finite ends.
  do {
    for (int i = 0; i < 3; ++i) {
      const Vertex_handle a = fc->vertex(Triangulation::cw(i));
      const Vertex_handle b = fc->vertex(Triangulation::ccw(i));
      if (!tr.is_infinite(a) && !tr.is_infinite(b)) edges.emplace_back(a, b);
    }
  } while (++fc != done);
  while (!edges.empty()) {
    const auto ab = edges.back();
    edges.pop_back();
    Face_handle f;
    int i = 0;
    if (!tr.is_edge(ab.first, ab.second, f, i) || !tr.is_flipable(f, i)) continue;
    const Vertex_handle c = f->vertex(i);
    const Vertex_handle d = tr.mirror_vertex(f, i);
    before_flip(f, f->neighbor(i));
    tr.flip(f, i);
    edges.emplace_back(ab.first, c);
    edges.emplace_back(c, ab.second);
    edges.emplace_back(ab.second, d);
    edges.emplace_back(d, ab.first);
    for (Vertex_handle x : {c, d})
      if (std::find(moved.begin(), moved.end(), x) == moved.end()) moved.push_back(x);
  }
  return moved;
}
