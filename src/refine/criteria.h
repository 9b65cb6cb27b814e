// What refinement asks of a face and of a constrained edge, and the storing
// of a request's criteria in the mesh.
#pragma once

#include "mesh/mesh.h"                // for Mesh
#include "refine/edge_test.h"         // for EdgeConforming, published_min_edge_sq
#include "refine/face_test.h"         // for MeshCriteria, measure_face, is_bad
#include "refine/short_constraint.h"  // for usable_circumcenter

#include <cstdint>
#include <memory>
#include <vector>

// Stores the refinement criteria of a vora_refine call in the mesh.
void store_criteria(Mesh& mesh, double min_angle, double max_area, double min_edge,
                    std::unique_ptr<SizeFunction> size_fn, std::vector<double> grid_x,
                    std::vector<double> grid_y, std::vector<double> grid_z,
                    std::int32_t domain_mode, const double* seed_x, const double* seed_y,
                    std::size_t n_seeds);
