// Adding a batch of points with their attribute rows.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>
#include <vector>

// A column-major matrix of doubles, read in place.
struct MatrixView {
  const double* data;
  std::int64_t nrow;
  std::int64_t ncol;
};

// Inserts the points (x[i], y[i]) with attribute rows from pa; returns their
// vertex ids in input order.
std::vector<std::int32_t> add_points(Mesh& mesh, const double* x, std::size_t n,
                                     const double* y, std::size_t ny, MatrixView pa);
