// Finite-element matrices of linear triangle elements, in compressed columns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A square sparse matrix by compressed columns: the rows of column j are
// row[start[j]] .. row[start[j+1]-1], increasing, with their values.
struct SparseColumns {
  std::vector<std::int32_t> start;  // n + 1 entries
  std::vector<std::int32_t> row;    // 0-based
  std::vector<double> value;
};

// The consistent mass matrix and the stiffness matrix, which share a pattern.
struct P1Matrices {
  SparseColumns mass;             // integrals of products of basis functions
  std::vector<double> stiffness;  // the values of the stiffness matrix, mass's pattern
  std::vector<double> area;       // per triangle, signed (positive counterclockwise)
};

// Assembles the P1 matrices over n vertices at (x, y) of the nt triangles with
// 0-based corners (v0, v1, v2). Every corner must be below n.
P1Matrices assemble_p1(const double* x, const double* y, std::size_t n,
                       const std::int32_t* v0, const std::int32_t* v1,
                       const std::int32_t* v2, std::size_t nt);

// The product a * diag(d) * b of two n x n sparse matrices.
SparseColumns scaled_product(const SparseColumns& a, const std::vector<double>& d,
                             const SparseColumns& b);

// The finite-element matrices of a mesh: mass, stiffness, the lumped mass and
// the powers g_k = g1 diag(1 / lumped) g_(k-1) for k = 2..order.
struct FemMatrices {
  SparseColumns mass;
  SparseColumns stiffness;
  std::vector<SparseColumns> powers;  // g2, g3, ...
  std::vector<double> lumped;         // row sums of the mass matrix
  std::vector<double> area;           // per triangle, signed
};

// The matrices over n vertices at (x, y) of the nt triangles with 0-based
// corners (v0, v1, v2), in the given numbering. The work is done in a
// numbering of the vertices along the plane, which keeps neighbours close in
// memory, and brought back at the end.
FemMatrices fem_matrices(const double* x, const double* y, std::size_t n,
                         const std::int32_t* v0, const std::int32_t* v1,
                         const std::int32_t* v2, std::size_t nt, int order);
