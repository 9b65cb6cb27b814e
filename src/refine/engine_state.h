// What refinement holds of a mesh beyond its tables, for the whole-mesh
// checker: every finite face with its label and in-domain mark, the edges of
// the hull constraints, the stored domain rule, seeds and criteria.
#pragma once

#include "cpp11/sexp.hpp"   // for cpp11::sexp
#include "mesh/mesh_ref.h"  // for Mesh

// A named list: "faces" (v0, v1, v2 as rows of the vertices table, depth,
// in_domain, NA without an engine, and when `bounds` area_bound, NA where the
// bound comes from an R function, which is not called), "hull" (v0,
// v1: edges that a hull constraint contains), "criteria_set", "domain_mode",
// "seeds_x", "seeds_y", "aspect_bound" and "min_edge_sq". Rewrites every
// face's depth label, as the tables do.
cpp11::sexp engine_state(Mesh& mesh, bool bounds);
