// Point location on the triangles of a domain, with the barycentric weights
// of each point, and the sparse matrix of those weights.
#pragma once

#include "cpp11/sexp.hpp"         // for cpp11::sexp (before CGAL)
#include "output/domain_index.h"  // for DomainIndex, RowMap

#include <cstddef>
#include <cstdint>
#include <vector>

// Where one query point lies: the row of its triangle and the rows and
// weights of the triangle's corners (v0, v1, v2 of the triangles table);
// row 0 outside the domain.
struct Located {
  std::int32_t row = 0;
  std::int32_t v[3] = {0, 0, 0};
  double w[3] = {0, 0, 0};
};

// Locates the points (x[i], y[i]) in input order. A point on an edge or a
// vertex takes, of the domain's triangles that hold it, the one of the
// smallest row; its weights are those that every such triangle gives it.
std::vector<Located> locate_points(const Mesh& mesh, DomainIndex& index,
                                   const RowMap& remap, const double* x, const double* y,
                                   std::size_t n);

// The located points as a list of the integer columns "triangle", "v0", "v1",
// "v2" and the double columns "w0", "w1", "w2", NA outside the domain.
cpp11::sexp located_list(const std::vector<Located>& located);

// The weights as a sparse matrix with one row per point and one column per
// vertex row, compressed by column: a list of "i" (0-based point rows), "p"
// (column starts) and "x" (weights), zero weights left out.
cpp11::sexp basis_columns(const std::vector<Located>& located, std::int32_t n_vertices);

// The values at the points, one double column per element of `values` (a
// list of double vectors indexed by vertex row), NA outside the domain.
cpp11::sexp interpolated_columns(const std::vector<Located>& located, SEXP values);
