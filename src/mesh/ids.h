// Vertex ids: handing out ids and the sweep that gives new vertices theirs.
#pragma once

#include "mesh/interpolate.h"  // for Mesh, Snapshot

#include <cstdint>

// Makes room for `total` ids in the per-id records (vertex, origin, attribute
// columns), growing them geometrically across calls, so that a batch of new
// ids moves the records at most once and a first batch takes no more than it
// needs.
void reserve_ids(Mesh& mesh, std::size_t total);

// Gives the vertex the next id with the given origin; its attributes start NA.
std::int32_t assign_id(Mesh& mesh, Vertex_handle v, std::int32_t origin);

// Gives every finite vertex without an id the next id, in storage order, with
// attribute values interpolated from the snapshot when it is valid.
// Returns the number of vertices that received an id.
std::int32_t assign_missing_ids(Mesh& mesh, const Snapshot& snapshot,
                                std::int32_t origin);
