// The vertices that lack attribute values.
#pragma once

#include "cpp11/sexp.hpp"   // for cpp11::sexp (before CGAL)
#include "mesh/mesh_ref.h"  // for Mesh

// A list of `n`, the live vertices with some attribute value NA or NaN,
// `total`, the live vertices, and `attributes`, per attribute whether some
// live vertex lacks its value.
cpp11::sexp lacking_values(const Mesh& mesh);
