// What refinement asks of a constrained edge: whether it may stay unsplit.
#pragma once

#include "mesh/mesh.h"  // for Triangulation, Face_handle, Vertex_handle, Point

// Squared minimum edge length of the mesh being refined. The engine builds
// its edge test without arguments, so the bound reaches it through here.
extern double published_min_edge_sq;

// The engine's test of whether a constrained edge may stay unsplit: kept
// edges (kept_edges.h) and edges shorter than the minimum edge length always may; others
// when every finite opposite vertex (or the given point) sees them at an acute angle,
// that is, lies outside their diametral circle.
struct EdgeConforming {
  bool operator()(const Triangulation& tr, const Face_handle& fh, int i) const;
  bool operator()(const Triangulation& tr, const Vertex_handle& va,
                  const Vertex_handle& vb) const;
  bool operator()(const Triangulation& tr, const Face_handle& fh, int i,
                  const Point& p) const;
  bool operator()(const Triangulation& tr, const Vertex_handle& va,
                  const Vertex_handle& vb, const Point& p) const;
};
