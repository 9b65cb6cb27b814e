// The mesh as three R data frames: vertices, triangles, constrained edges.
#pragma once

#include "cpp11/sexp.hpp"   // for cpp11::sexp (before CGAL)
#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>

// The list of the vertices, triangles (selected by `which`) and segments tables.
// Rewrites every face's depth label.
cpp11::sexp mesh_tables(Mesh& mesh, std::int32_t which);
