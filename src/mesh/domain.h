// The mesh's domain: face depths, the selection rules and the region fills.
#pragma once

#include "mesh/mesh.h"  // for Mesh

#include <cstdint>

// Counted: crossing an edge costs the number of input constraints through it.
// Distinct: crossing any edge that carries an input constraint costs 1.
enum DepthMode : int { DEPTH_COUNTED = 0, DEPTH_DISTINCT = 1 };

// Writes the depth of every face, in the given mode, into the face labels;
// -1 marks finite faces outside the hull constraints. Does nothing in
// dimension below 2.
void compute_depths(Mesh& mesh, DepthMode mode);

// Labels every face with its counted depth.
void label_face_depths(Mesh& mesh);

// The number of hull constraints that contain the edge between a and b.
int count_hull_constraints(const Mesh& mesh, Vertex_handle a, Vertex_handle b);

// Whether a face belongs to the region that the selection rule names, given
// whether the mesh has a live input segment (without one every rule acts as 0).
bool face_selected(const Triangulation& cdt, Face_handle f, std::int32_t rule,
                   bool any_segment);

// Sets the in-domain mark of f, and of every face reachable from it across
// unconstrained edges through faces whose mark differs.
void propagate_mark(Face_handle f, bool mark);
