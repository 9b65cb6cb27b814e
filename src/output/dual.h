// Dual cells of the vertices of a domain, for finite volumes.
#pragma once

#include "cpp11/sexp.hpp"         // for cpp11::sexp (before CGAL)
#include "output/domain_index.h"  // for DomainIndex, RowMap, Mesh

// The cell of every vertex of the domain's triangles (rows after the map),
// in vertex row order: the parts of its triangles nearer to it than to
// their other corners, joined around it into one closed ring per fan of
// triangles. A list of `cells` (an sfc in `crs` of simple feature polygons,
// or multipolygons of one ring each when some vertex has two fans; see
// sf_features()), `vertex` (their vertex rows), `id` and `attributes` (a
// named list of the attribute values) of those vertices and `x`, `y` (the
// circumcentre of every triangle). Corners closer than four rounding steps
// of their coordinates are one point.
cpp11::sexp domain_dual(const Mesh& mesh, const DomainIndex& index, const RowMap& remap,
                        SEXP crs);
