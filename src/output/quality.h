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

// The quartiles (0, 1/4, 1/2, 3/4, 1, as stats::quantile() gives them) of
// the smallest angle ("min_angle") and of the area ("area") over the
// domain, how many smallest angles lie below `asked` ("below", 0 when it is
// NA) and the number of triangles ("triangles"), measured as
// domain_quality() measures; NULL for an empty domain or a measure that is
// no number.
cpp11::sexp domain_quality_summary(const DomainIndex& index, const RowMap& remap,
                                   double asked);
