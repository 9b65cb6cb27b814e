// The smallest feature of the input inside the domain a run refines.
#pragma once

#include "mesh/mesh.h"  // for Mesh, Point

#include <cstdint>
#include <vector>

// The closest approach of two input features in the domain: the shortest
// edge between two vertices that refinement did not make, or the distance of
// such a vertex from a constrained edge of a face it belongs to. Delaunay
// refinement must resolve it, with points about that far apart around it.
struct SmallFeature {
  double distance;  // NaN when the domain has no face
  Point at;         // where: the middle of the pair, or the foot on the edge
  double extent;    // the larger side of the domain's bounding box
};

// Measures over the faces of the domain that a run would refine: the
// engine's while one lives (a continued run is measured once, when its engine
// is built), else the domain of `domain_mode` and `seeds`, whose in-domain
// marks it sets as a new engine would. One pass over the faces.
SmallFeature smallest_feature(Mesh& mesh, std::int32_t domain_mode,
                              const std::vector<Point>& seeds);
