// The regions between constraints of the faces a reader shows, and of points.
#pragma once

#include "cpp11/sexp.hpp"   // for cpp11::sexp
#include "mesh/mesh_ref.h"  // for Mesh

#include <cstddef>

// A list of `face`, the region of every finite face inside the hull
// constraints in the order of the triangles table of every face, and `seed`,
// the region of the face holding each point (-1 outside the mesh). Region 0
// is the one the outside reaches. With `probes`, also `probe`: for each
// region in ascending order, the row of its triangle with the largest
// inscribed circle (the first such row on a tie) and that circle's centre,
// computed in the order of operations of the package's R code. Kept with the
// reader indexes; the face labels are not touched.
cpp11::sexp region_table(Mesh& mesh, const double* x, const double* y, std::size_t n,
                         bool probes);

// The row map of the triangles table of every face (see RowMap) that keeps
// the faces of every region (numbered as region_table() numbers them) but
// those among the n of `drop`: the new row of each kept row, NA for the
// others; empty when every row is kept.
cpp11::sexp region_rows(Mesh& mesh, const int* drop, std::size_t n);
