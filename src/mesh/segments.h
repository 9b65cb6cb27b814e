// Adding constraint segments between vertices, with crossing vertices.
#pragma once

#include "mesh/mesh_ref.h"  // for Mesh

#include <cstdint>
#include <vector>

// The value of a segment id that was not created (the two ends are one vertex).
constexpr std::int32_t NO_SEGMENT = INT32_MIN;

// Inserts a segment per pair (from[i], to[i]) and returns the segment ids,
// NO_SEGMENT where both ends name one vertex.
std::vector<std::int32_t> add_segments(Mesh& mesh, const int* from, std::size_t n,
                                       const int* to, std::size_t nto);
