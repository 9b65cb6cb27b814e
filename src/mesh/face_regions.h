// Regions of faces between constraints, the seed points that fill them and
// the domain that seeds leave: one rule for the engine and the readers.
#pragma once

#include "mesh/mesh.h"  // for Mesh, Face_handle, Point

#include <cstdint>
#include <vector>

// The region of every face of a two-dimensional triangulation, by time stamp:
// faces joined across edges that carry no constraint (input or hull) share a
// region, numbered from 1 in the faces' order; the region that the outside
// reaches (it holds an infinite face or a face outside the hull constraints)
// is 0. Reads the face labels, which label_face_depths must have written.
std::vector<std::int32_t> face_regions(const Mesh& mesh);

// The region of the face that holds p, located as the engine locates its
// seeds; -1 when that face is infinite or outside the hull constraints.
std::int32_t region_of_point(const Mesh& mesh, const std::vector<std::int32_t>& regions,
                             const Point& p);

// Marks the engine's domain that the seed points leave: the finite faces
// inside the hull constraints whose region neither a seed nor the outside
// fills. Labels the faces first.
void mark_seed_domain(Mesh& mesh, const std::vector<Point>& seeds);
