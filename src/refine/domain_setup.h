// The domain of a refinement run: the closed hull and the engine over the marked faces.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Closes the convex hull where the domain calls for it (no seeds, and no live
// input segment or the rule that takes every face), then builds the engine
// when the mesh has none.
void set_up_domain(Mesh& mesh);

// Constrains every convex-hull edge that no hull constraint covers yet.
void close_hull(Mesh& mesh);

// Builds the engine for the mesh from its stored criteria and domain settings.
void make_mesher(Mesh& mesh);
