// Shape measures of the triangles of a domain.
#pragma once

#include "cpp11/sexp.hpp"         // for cpp11::sexp (before CGAL)
#include "output/domain_index.h"  // for DomainIndex, RowMap

// Per triangle of the domain (rows after the map) the double columns
// "min_angle" and "max_angle" (degrees), "area", "longest_edge" and
// "radius_edge" (circumradius over shortest edge), each computed in the
// order of operations of the package's vectorised R measures, so that both
// give the same doubles.
cpp11::sexp domain_quality(const DomainIndex& index, const RowMap& remap);
