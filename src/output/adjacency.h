// Adjacency of the triangles and vertices of a domain.
#pragma once

#include "cpp11/sexp.hpp"         // for cpp11::sexp (before CGAL)
#include "output/domain_index.h"  // for DomainIndex, RowMap

// Per triangle of the domain (rows after the map), the row of the triangle
// across the edge opposite each corner, NA where none of the domain lies
// across: the integer columns "n0", "n1", "n2". With `vertices`, also the
// vertex adjacency of the domain's edges, a symmetric matrix of ones
// compressed by column: "i" (0-based rows), "p" (column starts), "x".
cpp11::sexp domain_adjacency(const DomainIndex& index, const RowMap& remap,
                             bool vertices);
