// Counting the domain faces that refinement left failing the criteria, by cause.
#pragma once

#include "mesh/mesh.h"  // for Mesh

// Adds to the reason counters every in-domain face that fails the size or
// angle test, and each cause that applies to it. Needs dimension 2.
void diagnose_unrefined(Mesh& mesh);
