// Finite-element matrices of linear triangle elements, in compressed columns.
#pragma once

#include <cstddef>  // for std::size_t
#include <cstdint>  // for std::int32_t
#include <string>

// The arrays the matrices are written to, owned by the caller: each request
// names the array and its length and gets a new array of that length, which
// the caller keeps. Requests come from the calling thread only, between the
// steps that fill earlier arrays.
class ResultArrays {
 public:
  virtual ~ResultArrays() = default;
  virtual std::int32_t* integers(const std::string& name, std::size_t length) = 0;
  virtual double* doubles(const std::string& name, std::size_t length) = 0;
};

// The finite-element matrices over n vertices at (x, y) of the nt triangles
// with 0-based corners (v0, v1, v2), each corner below n, in the given
// numbering, as arrays of `out`. A matrix "m" is in compressed columns:
// "m_p" (n + 1 column starts), "m_i" (0-based rows, increasing in every
// column) and "m_x" (values). Written: "c1" the consistent mass matrix; "g1_x"
// the stiffness matrix's values on c1's pattern; "g2" .. "g<order>", the
// powers g_k = g1 diag(1 / lumped) g_(k-1) (a lumped mass of 0 counts as an
// infinite one); "va" the lumped mass (c1's row sums); "ta" the signed
// triangle areas (positive counterclockwise). The work is done in a numbering
// of the vertices along the plane, which keeps neighbours close in memory;
// every column is brought back to the given numbering as it is made.
void fem_matrices(const double* x, const double* y, std::size_t n, const std::int32_t* v0,
                  const std::int32_t* v1, const std::int32_t* v2, std::size_t nt,
                  int order, ResultArrays& out);
