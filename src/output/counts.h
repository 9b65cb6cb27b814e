// Counts, refinement status and the input segments of a mesh.
#pragma once

#include "cpp11/sexp.hpp"   // for cpp11::sexp (before CGAL)
#include "mesh/mesh_ref.h"  // for Mesh

// The named list of vertex, face, segment and edge counts and the refinement status.
cpp11::sexp mesh_counts(const Mesh& mesh);

// The live input segments as an n x 4 matrix: x and y of the first end, then of the last.
cpp11::sexp input_segments(const Mesh& mesh);
