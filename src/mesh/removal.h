// Removing segments and points, and pruning crossings that no longer join segments.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>

// Removes live segment s and prunes the crossings it leaves.
void remove_segment(Mesh& mesh, std::int32_t s);

// Removes the segments named by id, then those named by endpoint pairs;
// returns how many were removed. A failure part-way leaves the mesh as
// guard_edit does.
std::int32_t remove_segments(Mesh& mesh, const int* from, std::size_t n, const int* to,
                             std::size_t nto, const int* ids, std::size_t nids);

// Removes vertices with the segments that end at them; returns how many. A
// failure part-way leaves the mesh as guard_edit does.
std::int32_t remove_points(Mesh& mesh, const int* ids, std::size_t n);

// Examines every crossing vertex: removes those that no longer join two
// crossing segments and lays the segments still through them along their
// vertex lists without them.
void prune_crossings(Mesh& mesh);
